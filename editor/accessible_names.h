// What a screen reader calls each control of the editor dialog. The
// template's labels mostly follow their controls, and several fields share
// one ("Min", "Max", "Copy"), so the platform's own search for a name would
// give many controls the wrong one. The editor knows which field each control
// shows, so it names them itself: a bound control by its field's label in
// the field table, the number box beside a trackbar as that field's value,
// the lists and the buttons by what they act on. The names reach the
// platform through its annotation service, which changes no template and no
// caption.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace velmark {

struct ControlName {
    int control;
    std::string name;
};

// Every control of the editor dialog that the editor names, once each, in
// the order they are named. No two share a name.
const std::vector<ControlName>& EditorControlNames();

// Gives each control of EditorControlNames() its name; called once, when
// the dialog is made. With a screen reader running the names are given at
// once; else once the dialog has been drawn and waits for the user (a timer
// of kNamingTimer), since the annotation service is a COM object whose
// libraries cost more to load than the rest of the start. Where the
// platform has no annotation service the controls keep the names it finds
// for them, and the editor works as before.
void NameEditorControls(HWND dialog);

// Takes the names back before the dialog's windows go, so that the service
// keeps nothing for windows that no longer exist.
void ForgetEditorControlNames(HWND dialog);

}  // namespace velmark
