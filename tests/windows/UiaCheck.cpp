// The editor as a screen reader on Windows finds it: through the system's UI Automation client
// calls (uiautomationcore.dll) from another thread, down from the window's handle to the editor,
// its control type, name, focus, value and text, compared with what the editor's accessible
// interface says. Prints a line per check; what the system does not provide is said so and not
// counted as a failure. Exits 0 when every check it could make passed, 1 otherwise.
#include "editor/accessibility/VerticalTextEditAccessible.h"
#include "editor/text/TextDocument.h"
#include "editor/view/VerticalTextEdit.h"
#include "platform/text/CodePage.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <windows.h>

#include <oleauto.h>
#include <uiautomationclient.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

// Not in the compiler's headers (its uiautomationcoreapi.h does not compile as C++).
DECLARE_HANDLE(HUIANODE);
DECLARE_HANDLE(HUIAPATTERNOBJECT);
DECLARE_HANDLE(HUIATEXTRANGE);
constexpr int WindowControlType = 50032;
constexpr int EditControlType = 50004;
constexpr int DocumentControlType = 50030;

enum : int { ConditionTrue = 0 };
// The directions for UiaNavigate as childrenOf uses them: one step down, then sideways.
enum : int { NavigateFirstChild = 2, NavigateNextSibling = 3 };
struct Condition {
    int type;
};
// Must keep the field order and sizes of the system's UiaCacheRequest: the library reads it
// through a pointer, and no header checks a change made here.
struct CacheRequest {
    Condition* viewCondition;
    int scope;
    PROPERTYID* properties;
    int propertyCount;
    PATTERNID* patterns;
    int patternCount;
    int mode;
};

// The client calls, looked up in the system's library: a system without one of them says so.
struct Client {
    // A pointer stays null when the library lacks the call, so test it before use. The signatures,
    // WINAPI included, are written by hand: a wrong one still compiles and goes wrong at run time.
    HRESULT(WINAPI* nodeFromHandle)(HWND, HUIANODE*) = nullptr;
    HRESULT(WINAPI* getPropertyValue)(HUIANODE, PROPERTYID, VARIANT*) = nullptr;
    HRESULT(WINAPI* navigate)(HUIANODE, int, Condition*, CacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
    HRESULT(WINAPI* nodeFromVariant)(VARIANT*, HUIANODE*) = nullptr;
    HRESULT(WINAPI* getPatternProvider)(HUIANODE, PATTERNID, HUIAPATTERNOBJECT*) = nullptr;
    HRESULT(WINAPI* documentRange)(HUIAPATTERNOBJECT, HUIATEXTRANGE*) = nullptr;
    HRESULT(WINAPI* rangeText)(HUIATEXTRANGE, int, BSTR*) = nullptr;
    BOOL(WINAPI* nodeRelease)(HUIANODE) = nullptr;

    explicit Client(HMODULE library)
    {
        find(library, "UiaNodeFromHandle", nodeFromHandle);
        find(library, "UiaGetPropertyValue", getPropertyValue);
        find(library, "UiaNavigate", navigate);
        find(library, "UiaHUiaNodeFromVariant", nodeFromVariant);
        find(library, "UiaGetPatternProvider", getPatternProvider);
        find(library, "TextPattern_get_DocumentRange", documentRange);
        find(library, "TextRange_GetText", rangeText);
        find(library, "UiaNodeRelease", nodeRelease);
    }
    template <typename F>
    static void find(HMODULE library, const char* name, F& function)
    {
        // F is deduced from the member passed in, so the address gets that member's signature. The
        // step through void* keeps compilers from warning about a cast between unlike function
        // types.
        function = library ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(library, name))) : nullptr;
    }
};

// Raised by report alone and turned into the exit code by main. It needs no lock: main reports
// before the reader thread starts and reads the count after joining it.
int failures = 0;

void report(bool ok, const std::string& what)
{
    std::printf("%s%s\n", ok ? "ok    " : "FAIL  ", what.c_str());
    // Some client calls can abort the process (see the wine notes below); flushing here keeps the
    // results printed before that.
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// Leaves failures alone, so an absent feature does not change the exit code. A call that could not
// be looked up is passed as E_NOTIMPL and prints 0x80004001.
void missing(const std::string& what, HRESULT result)
{
    std::printf("not provided by this system: %s (0x%08lx)\n", what.c_str(), static_cast<unsigned long>(result));
}

std::string hex(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(result));
    return text;
}

std::string utf8(const QString& text) { return text.toStdString(); }

// The length comes from the BSTR's own prefix, so null characters inside the text are kept. The
// BSTR is copied, not freed: its owner still has to do that.
QString fromBstr(BSTR text) { return text ? QString::fromWCharArray(text, int(::SysStringLen(text))) : QString(); }

// A property as text or number, or nothing when the system has none to give.
struct Property {
    HRESULT result = E_FAIL;
    VARIANT value{};
    Property(const Client& client, HUIANODE node, PROPERTYID id)
    {
        ::VariantInit(&value);
        result = client.getPropertyValue ? client.getPropertyValue(node, id, &value) : E_NOTIMPL;
    }
    ~Property() { ::VariantClear(&value); }
    // A call can succeed and still bring a variant of another type, so these tests want both:
    // success and the expected vt.
    bool isInt() const { return SUCCEEDED(result) && value.vt == VT_I4; }
    bool isBool() const { return SUCCEEDED(result) && value.vt == VT_BOOL; }
    bool isText() const { return SUCCEEDED(result) && value.vt == VT_BSTR; }
};

// The element that a navigation or the focus handed back, the first row of its requested data.
HUIANODE firstNodeOf(const Client& client, SAFEARRAY* data, BSTR tree)
{
    // Takes over data and tree and frees both; the node returned is the caller's to release.
    HUIANODE node = nullptr;
    if (data != nullptr) {
        // Two indexes because the requested data is a table: a row per element, with the element
        // itself in column 0.
        LONG index[2] = {0, 0};
        VARIANT v;
        ::VariantInit(&v);
        // The element is copied out, so v is cleared apart from the array. With an empty array
        // this fails and node stays null, which childrenOf takes as the end of the list.
        if (SUCCEEDED(::SafeArrayGetElement(data, index, &v)))
            client.nodeFromVariant(&v, &node);
        ::VariantClear(&v);
        ::SafeArrayDestroy(data);
    }
    ::SysFreeString(tree);
    return node;
}

Condition always{ConditionTrue};
// Asks for the element alone, with no properties or patterns fetched along; Property asks for each
// value later.
CacheRequest elementOnly{&always, /*TreeScope_Element*/ 1, nullptr, 0, nullptr, 0, /*AutomationElementMode_Full*/ 1};

// The children of `node` that the system lists, in order.
std::vector<HUIANODE> childrenOf(const Client& client, HUIANODE node)
{
    std::vector<HUIANODE> children;
    // The first step goes down, the later ones sideways. For a parent with children A and B: first
    // child gives A, next sibling of A gives B, next sibling of B gives null and the loop ends.
    int direction = NavigateFirstChild;
    for (HUIANODE at = node; at != nullptr;) {
        SAFEARRAY* data = nullptr;
        BSTR tree = nullptr;
        if (FAILED(client.navigate(at, direction, &always, &elementOnly, &data, &tree)))
            break;
        at = firstNodeOf(client, data, tree);
        if (at != nullptr)
            children.push_back(at);
        direction = NavigateNextSibling;
    }
    return children;
}

bool isEditor(const Client& client, HUIANODE node)
{
    const Property type(client, node, UIA_ControlTypePropertyId);
    return type.isInt() && (type.value.lVal == EditControlType || type.value.lVal == DocumentControlType);
}

// What a screen reader would do, on a thread of its own, while the window's thread runs.
void readAsScreenReader(HWND window, HWND editorWindow, const QString& title, const QString& text, QRect bounds)
{
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const HMODULE library = ::LoadLibraryW(L"uiautomationcore.dll");
    const Client client(library);
    if (client.nodeFromHandle == nullptr || client.getPropertyValue == nullptr) {
        missing("the UI Automation client calls", E_NOTIMPL);
        return;
    }
    HUIANODE top = nullptr;
    // UI Automation asks the window for its provider by a message to the thread that owns it. That
    // is why this runs on another thread while main sits in app.exec().
    HRESULT r = client.nodeFromHandle(window, &top);
    if (FAILED(r) || top == nullptr) {
        report(false, "the window's handle gives an automation element (0x" + hex(r) + ")");
        return;
    }
    const Property framework(client, top, UIA_FrameworkIdPropertyId);
    // A window without a provider of its own still gets an element from the system; the framework
    // name shows that Qt's answered.
    report(framework.isText() && fromBstr(framework.value.bstrVal) == QStringLiteral("Qt"),
           "the window's element comes from Qt's provider (framework \"" + utf8(fromBstr(framework.value.bstrVal)) + "\")");
    const Property type(client, top, UIA_ControlTypePropertyId);
    report(type.isInt() && type.value.lVal == WindowControlType, "the window is a Window");
    const Property name(client, top, UIA_NamePropertyId);
    report(name.isText() && fromBstr(name.value.bstrVal) == title,
           "the window is named by its caption (\"" + utf8(fromBstr(name.value.bstrVal)) + "\")");

    // Navigation returns elements packed in variants, and firstNodeOf calls nodeFromVariant
    // without a test, so childrenOf must not run without it.
    if (client.nodeFromVariant == nullptr) {
        missing("elements handed back in requested data", E_NOTIMPL);
        return;
    }
    // Down from the window, as a reader reviewing the screen goes.
    std::vector<HUIANODE> found = client.navigate ? childrenOf(client, top) : std::vector<HUIANODE>{};
    HUIANODE editor = nullptr;
    // The search goes on after a match, so the last one counts. editor is borrowed from found,
    // whose nodes are released at the end.
    for (HUIANODE child : found)
        if (isEditor(client, child))
            editor = child;
    if (editor != nullptr)
        report(true, "the editor is a child of the window and an Edit");
    else
        missing("the window's children (" + std::to_string(found.size()) + " came back)", E_NOTIMPL);
    // Under wine 8 that step brings back nothing and UiaNodeFromFocus aborts its caller: the editor
    // has a window handle of its own here, which gives the same provider of Qt's.
    if (editor == nullptr && editorWindow != nullptr) {
        r = client.nodeFromHandle(editorWindow, &editor);
        report(SUCCEEDED(r) && editor != nullptr && isEditor(client, editor),
               "the editor's own handle gives an element that is an Edit (0x" + hex(r) + ")");
        // Added so that the release loop at the end covers this node as well.
        if (editor != nullptr)
            found.push_back(editor);
    }
    if (editor != nullptr) {
        // VARIANT_TRUE is -1, so comparing boolVal with 1 would fail for a true property.
        const Property focused(client, editor, UIA_HasKeyboardFocusPropertyId);
        report(focused.isBool() && focused.value.boolVal == VARIANT_TRUE, "the editor has the keyboard focus");
        const Property focusable(client, editor, UIA_IsKeyboardFocusablePropertyId);
        report(focusable.isBool() && focusable.value.boolVal == VARIANT_TRUE, "the editor takes the keyboard focus");
        const Property value(client, editor, UIA_ValueValuePropertyId);
        // text has "\n" for the CR LF set in main, so the value has to come with the same line
        // ends. A value that is no string is noted as missing, not failed.
        if (value.isText())
            report(fromBstr(value.value.bstrVal) == text, "the editor's value is its text (\"" +
                                                              utf8(fromBstr(value.value.bstrVal)) + "\")");
        else
            missing("the editor's value", value.result);

        const Property className(client, editor, UIA_ClassNamePropertyId);
        report(className.isText() && fromBstr(className.value.bstrVal) == QStringLiteral("pomira::VerticalTextEdit"),
               "its class is the editor's (\"" + utf8(fromBstr(className.value.bstrVal)) + "\")");
        const Property enabled(client, editor, UIA_IsEnabledPropertyId);
        report(enabled.isBool() && enabled.value.boolVal == VARIANT_TRUE, "it is enabled");
        const Property password(client, editor, UIA_IsPasswordPropertyId);
        report(password.isBool() && password.value.boolVal == VARIANT_FALSE, "it is no password field");
        const Property box(client, editor, UIA_BoundingRectanglePropertyId);
        QRect reported;
        // The rectangle comes as an array of four doubles: left, top, width, height. Type and
        // count are checked before pvData is read as such; another shape leaves reported null,
        // printed as 0,0 0x0.
        if (SUCCEEDED(box.result) && box.value.vt == (VT_ARRAY | VT_R8) && box.value.parray->rgsabound[0].cElements == 4) {
            const double* d = static_cast<const double*>(box.value.parray->pvData);
            reported = QRect(int(d[0]), int(d[1]), int(d[2]), int(d[3]));
        }
        if (FAILED(box.result))
            missing("the editor's bounding rectangle", box.result);
        else
            report(reported == bounds, "its bounding rectangle is the editor's place on the screen (" +
                                       std::to_string(reported.x()) + "," + std::to_string(reported.y()) + " " +
                                       std::to_string(reported.width()) + "x" + std::to_string(reported.height()) + ")");

        // Wine 8's UiaGetPatternProvider is a stub that aborts its caller.
        HUIAPATTERNOBJECT pattern = nullptr;
        // ntdll is loaded in each Windows process, so its handle is at hand; wine's version
        // exports this extra function, which tells the two apart.
        const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
        r = client.getPatternProvider && !wine ? client.getPatternProvider(editor, UIA_TextPatternId, &pattern) : E_NOTIMPL;
        if (FAILED(r) || pattern == nullptr) {
            missing("the text pattern", r);
        } else {
            HUIATEXTRANGE range = nullptr;
            r = client.documentRange ? client.documentRange(pattern, &range) : E_NOTIMPL;
            BSTR whole = nullptr;
            if (SUCCEEDED(r) && range != nullptr)
                r = client.rangeText ? client.rangeText(range, -1, &whole) : E_NOTIMPL;
            if (FAILED(r) || whole == nullptr)
                missing("the text of the document's range", r);
            else
                report(fromBstr(whole) == text, "the document's range reads the text (\"" + utf8(fromBstr(whole)) + "\")");
            ::SysFreeString(whole);
        }
    }
    // An editor from either path is in found, so it is released once. The nodes go before
    // CoUninitialize.
    if (client.nodeRelease) {
        for (HUIANODE node : found)
            client.nodeRelease(node);
        client.nodeRelease(top);
    }
    ::CoUninitialize();
}

} // namespace

int main(int argc, char* argv[])
{
    // The system's windows, whatever platform the tests run the others on.
    qputenv("QT_QPA_PLATFORM", "windows");
    // The platform plugin is chosen in this constructor, so QT_QPA_PLATFORM has to be set before
    // it.
    QApplication app(argc, argv);
    pomira::VerticalTextEditAccessible::install();
    static const pomira::CodePage utf8CodePage(pomira::CodePage::Kind::Utf8);

    QWidget window;
    const QString title = QStringLiteral("縦書きの窓");
    window.setWindowTitle(title);
    auto* layout = new QHBoxLayout(&window);
    auto* edit = new pomira::VerticalTextEdit(&window, utf8CodePage);
    layout->addWidget(edit);
    edit->document().setText("縦書きの文章\r\n二行目 abc");
    window.resize(480, 360);
    const HWND handle = reinterpret_cast<HWND>(window.winId());
    // winId gives the child widget a native window of its own, which the reader falls back on when
    // navigation lists no editor. Both handles are fetched here because widgets belong to this
    // thread.
    const HWND editorHandle = reinterpret_cast<HWND>(edit->winId());
    window.show();
    edit->setFocus();

    // Qt's side first: the interface the bridge reads.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
    report(accessible != nullptr && accessible->role() == QAccessible::EditableText && accessible->textInterface() != nullptr,
           "the editor's accessible interface is an editable text with a text interface");
    const QString text = accessible && accessible->textInterface()
                             ? accessible->textInterface()->text(0, accessible->textInterface()->characterCount())
                             : QString();
    report(text == QStringLiteral("縦書きの文章\n二行目 abc"), "it reads the text with one \"\\n\" for CR LF");



    std::thread reader;
    QTimer::singleShot(200, [&] {
        // In the screen's pixels, as the system gives places.
        const qreal ratio = edit->devicePixelRatioF();
        const QPoint origin = edit->mapToGlobal(QPoint(0, 0));
        // Qt's coordinates are logical: at a ratio of 1.5 a width of 300 becomes 450 pixels.
        const QRect bounds(qRound(origin.x() * ratio), qRound(origin.y() * ratio), qRound(edit->width() * ratio),
                           qRound(edit->height() * ratio));
        // bounds is copied because it ends with this timer callback; what is taken by reference
        // lives in main until after the join.
        reader = std::thread([&, bounds] {
            readAsScreenReader(handle, editorHandle, title, text, bounds);
            // Reached after an early return of readAsScreenReader too, so the loop ends in those
            // cases as well. Queued, it runs on the thread of app.
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    });
    app.exec();
    reader.join();
    std::printf(failures ? "FAILED\n" : "PASSED\n");
    return failures ? 1 : 0;
}
