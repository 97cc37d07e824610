// The annotation service of the layer: a name the program gives a control is
// what a screen reader gets for it, until the program takes it back, and
// then the control goes by the name the platform finds for it again.
#include <QAccessible>
#include <QWidget>
#include <string>

#include "resources/control_ids.h"
#include "support.h"

namespace velmark::test {
namespace {

using AccessibilityTest = LayerTest;

std::string NameOf(HWND dialog, int id) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Control(dialog, id));
    return accessible ? accessible->text(QAccessible::Name).toStdString() : "<none>";
}

IAccPropServices* Services() {
    IAccPropServices* services = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IAccPropServices, reinterpret_cast<LPVOID*>(&services)),
              S_OK);
    return services;
}

TEST_F(AccessibilityTest, ServiceIsThereOnlyForAThreadWithComAndOnlyAsItself) {
    LPVOID object = &object;
    EXPECT_EQ(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IAccPropServices, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(PROPID_ACC_NAME, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                               &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                               PROPID_ACC_NAME, &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    CoUninitialize();
}

TEST_F(AccessibilityTest, GivenNameWinsUntilTakenBack) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    RunTemplate(ids::kEditorDialog, [](HWND dialog) {
        const HWND copy = GetDlgItem(dialog, ids::kCommandCopy);
        const HWND range_min = GetDlgItem(dialog, ids::kRangeMin);
        // The platform's own names: a button's text, the label before a box.
        EXPECT_EQ(NameOf(dialog, ids::kCommandCopy), "Copy");
        const std::string found = NameOf(dialog, ids::kRangeMin);

        IAccPropServices* services = Services();
        ASSERT_NE(services, nullptr);
        EXPECT_EQ(services->SetHwndPropStr(copy, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME,
                                           u"Copy row"),
                  S_OK);
        EXPECT_EQ(services->SetHwndPropStr(range_min, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME,
                                           u"Range Min"),
                  S_OK);
        EXPECT_EQ(NameOf(dialog, ids::kCommandCopy), "Copy row");
        EXPECT_EQ(NameOf(dialog, ids::kRangeMin), "Range Min");
        EXPECT_EQ(WindowText(copy), "Copy");  // the caption stays
        // A label that changes leaves a given name alone.
        SetWindowTextA(dialog, "Renamed");
        EXPECT_EQ(NameOf(dialog, ids::kRangeMin), "Range Min");
        // Only the name of a window's own element is kept.
        EXPECT_EQ(services->SetHwndPropStr(copy, OBJID_CLIENT, 1, PROPID_ACC_NAME, u"x"),
                  E_INVALIDARG);
        EXPECT_EQ(
            services->SetHwndPropStr(copy, OBJID_CLIENT, CHILDID_SELF, IID_IAccPropServices, u"x"),
            E_INVALIDARG);
        EXPECT_EQ(NameOf(dialog, ids::kCommandCopy), "Copy row");

        const MSAAPROPID name = PROPID_ACC_NAME;
        EXPECT_EQ(services->ClearHwndProps(copy, OBJID_CLIENT, CHILDID_SELF, &name, 1), S_OK);
        EXPECT_EQ(services->ClearHwndProps(range_min, OBJID_CLIENT, CHILDID_SELF, &name, 1), S_OK);
        EXPECT_EQ(services->ClearHwndProps(copy, OBJID_CLIENT, CHILDID_SELF, &name, 1), S_OK);
        EXPECT_EQ(NameOf(dialog, ids::kCommandCopy), "Copy");
        EXPECT_EQ(NameOf(dialog, ids::kRangeMin), found);
        services->Release();
    });
    CoUninitialize();
}

}  // namespace
}  // namespace velmark::test
