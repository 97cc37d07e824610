// The start-up floor: a plain Qt program that shows the editor's widgets,
// filled as the editor fills them at start, with no platform layer; or,
// with --empty, only an empty dialog of the same size and title.
#include <QApplication>
#include <cstring>
#include <memory>

#include "bench/direct_dialog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Windows"));
    if (argc > 1 && std::strcmp(argv[1], "--empty") == 0) {
        std::unique_ptr<QDialog> empty(velmark::bench::BuildEmptyDialog());
        empty->show();
        return app.exec();
    }
    static velmark::PatternFile file{};
    static velmark::EditorState state{};
    velmark::bench::DirectEditor editor(file, state);
    editor.InitForm();
    editor.dialog().show();
    return app.exec();
}
