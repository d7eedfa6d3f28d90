// Types text into the foreground window as the keyboard would: type_text LINE... sends each
// line's characters as Unicode key events (SendInput with KEYEVENTF_UNICODE, which reach the
// program as WM_CHAR like an input method's text), and Enter between the lines.
#include <windows.h>

namespace {

void send(WORD key, WORD character, DWORD flags)
{
    INPUT input[2] = {};
    for (INPUT& i : input) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = key;
        i.ki.wScan = character;
        i.ki.dwFlags = flags;
    }
    input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    ::SendInput(2, input, sizeof(INPUT));
    // One key at a time, as typed: the program handles each before the next arrives.
    ::Sleep(30);
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    for (int line = 1; line < argc; ++line) {
        if (line > 1)
            send(VK_RETURN, 0, 0);
        for (const wchar_t* c = argv[line]; *c != L'\0'; ++c)
            send(0, *c, KEYEVENTF_UNICODE);
    }
    return 0;
}
