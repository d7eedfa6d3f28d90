#!/usr/bin/python3
# The program as a screen reader sees it through AT-SPI, on a desktop of the test's own
# (desktop_session.py): the editor's text, caret, selection and edits, and the replace dialog.
#   atspi_test.py PROGRAM
# Exits 0 when every check passed, 1 on a failure, 77 (skipped) when the machine lacks what it needs.
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from desktop_session import DesktopSession, check, descendants, find, finish

program = sys.argv[1]

with DesktopSession() as session:
    pyatspi = session.pyatspi
    wait_for, pump, keys = session.wait_for, session.pump, session.keys
    events = []

    def heard(event):
        events.append((event.type, event.source, event.detail1, event.detail2, event.any_data))

    for kind in ("object:text-changed:insert", "object:text-changed:delete", "object:text-caret-moved",
                 "object:text-selection-changed", "object:state-changed:focused"):
        pyatspi.Registry.registerEventListener(heard, kind)

    pomira = session.start_program(program)
    # The first-run greeting: message boxes, each read with its text, closed with their OK button.
    greeted, editor = session.close_greeting(pomira)
    check(len(greeted) > 0 and all(greeted), "the greeting boxes are read with their text: %r" % greeted)
    state = editor.getState()
    check(state.contains(pyatspi.STATE_EDITABLE), "the editor is editable")

    # Keys go to the program's window; the editor has the focus there.
    session.focus_window(editor)

    def from_editor(kind):
        return [e for e in events if e[0] == kind and e[1] == editor]

    text = editor.queryText()
    # The text: put in as a reader's editing command, told as one insertion.
    words = "吾輩は猫である。\n猫の名前は猫。"
    events.clear()
    editor.queryEditableText().insertText(0, words, len(words))
    wait_for(lambda: text.getText(0, -1) == words, "the inserted text reads back")
    wait_for(lambda: from_editor("object:text-changed:insert"), "an insertion is heard")
    inserted = from_editor("object:text-changed:insert")
    check(len(inserted) == 1 and inserted[0][2] == 0 and inserted[0][4] == words,
          "one insertion at 0 with the text: %r" % [(e[2], e[4]) for e in inserted])
    check(text.characterCount == len(words), "the character count is %d" % len(words))

    # The family told is the face drawn: the stored FixedSys is not installed and stands for another.
    run = text.getAttributeRun(0, False)[0]
    items = run.split(";") if isinstance(run, str) else list(run)
    family = [item.split(":", 1)[1].strip() for item in items if item.strip().startswith("family-name:")]
    installed = subprocess.run(["fc-list", ":", "family"], capture_output=True, text=True).stdout
    check(len(family) == 1 and family[0] != "FixedSys" and family[0] in installed,
          "the family told is an installed face: %r" % family)

    # The caret: Down steps to the next character in vertical text.
    keys("ctrl+Home")
    wait_for(lambda: text.caretOffset == 0, "Ctrl+Home puts the caret at 0")
    events.clear()
    keys("Down", "Down")
    wait_for(lambda: text.caretOffset == 2, "two Downs put the caret at 2")
    wait_for(lambda: any(e[2] == 2 for e in from_editor("object:text-caret-moved")), "the caret move to 2 is heard")
    at = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_CHAR)
    check(at[0] == "は", "the character at the caret is read: %r" % (at,))

    # Typing: the key's character is told where it went in.
    events.clear()
    keys("x")
    wait_for(lambda: from_editor("object:text-changed:insert"), "the typed character is heard")
    typed = from_editor("object:text-changed:insert")
    check(typed[0][2] == 2 and typed[0][4] == "x", "typed x at 2: %r" % [(e[2], e[4]) for e in typed])
    words = words[:2] + "x" + words[2:]
    check(text.getText(0, -1) == words, "the text reads with the x")
    wait_for(lambda: text.caretOffset == 3, "the caret follows the typed character")

    # A selection made with the keys reads back.
    events.clear()
    keys("shift+Down", "shift+Down", "shift+Down")
    wait_for(lambda: text.getNSelections() == 1 and tuple(text.getSelection(0)) == (3, 6), "Shift+Down thrice selects 3-6",
             describe=lambda: "selections %r, caret at %d, the editor %s the focus" % (
                 [tuple(text.getSelection(i)) for i in range(text.getNSelections())], text.caretOffset,
                 "has" if editor.getState().contains(pyatspi.STATE_FOCUSED) else "has not"))
    wait_for(lambda: from_editor("object:text-selection-changed"), "the selection change is heard")
    check(text.getText(3, 6) == "は猫で", "the selected text reads %r" % text.getText(3, 6))

    # Replace All through the replace dialog (from the start: it goes on from the selection): its
    # fields are read with their labels, and the three replacements reach the reader as one change.
    keys("ctrl+Home")
    wait_for(lambda: text.caretOffset == 0 and text.getNSelections() == 0, "Ctrl+Home takes the selection away")
    menu_item = wait_for(lambda: find(pomira, pyatspi.ROLE_MENU_ITEM, "置換(R)..."), "the Replace menu item")
    menu_item.queryAction().doAction(0)
    dialog = wait_for(lambda: find(pomira, pyatspi.ROLE_DIALOG, states=(pyatspi.STATE_SHOWING,)), "the replace dialog opens")
    fields = wait_for(lambda: [n for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_TEXT] or None, "its text fields")
    labels = [n.name for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_LABEL]
    check("検索する文字列(N):" in labels and "置換後の文字列(P):" in labels, "the dialog's labels read: %r" % labels)

    def label_of(field):
        for relation in field.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
                return relation.getTarget(0).name
        return field.name

    named = {label_of(f): f for f in fields}
    print("       fields are labelled: %r" % list(named))
    find_field = named.get("検索する文字列(N):", fields[0])
    replace_field = named.get("置換後の文字列(P):", fields[-1])
    # Tab into the still empty replacement box: no caret move of the box is told before its focus,
    # or a reader takes the box for focused already when the focus comes and announces nothing.
    session.focus_window(find_field, "置換")
    events.clear()
    keys("Tab")
    wait_for(lambda: [e for e in events if e[0] == "object:state-changed:focused" and e[1] == replace_field and e[2] == 1],
             "the replacement box's focus is heard")
    from_box = [e[0] for e in events if e[1] == replace_field]
    told_first = from_box[:from_box.index("object:state-changed:focused")]
    check("object:text-caret-moved" not in told_first, "the replacement box's focus is told before its caret: %r" % from_box)
    find_field.queryEditableText().setTextContents("猫")
    replace_field.queryEditableText().setTextContents("犬")
    wait_for(lambda: find_field.queryText().getText(0, -1) == "猫" and replace_field.queryText().getText(0, -1) == "犬",
             "the dialog's fields hold the texts")
    events.clear()
    replace_all = wait_for(lambda: find(dialog, pyatspi.ROLE_PUSH_BUTTON, "すべて置換(A)"), "the Replace All button")
    replace_all.queryAction().doAction(0)
    done = wait_for(lambda: find(pomira, pyatspi.ROLE_ALERT), "the count of replacements is shown")
    told = [n.name for n in descendants(done) if n.getRole() == pyatspi.ROLE_LABEL and n.name]
    check("3回の置換を行いました。" in told, "the box reads %r" % told)
    find(done, pyatspi.ROLE_PUSH_BUTTON, "OK").queryAction().doAction(0)
    expected = words.replace("猫", "犬")
    wait_for(lambda: text.getText(0, -1) == expected, "the replaced text reads back")
    pump(0.5)
    changes = [e for e in events if e[1] == editor and e[0].startswith("object:text-changed")]
    check(len([e for e in changes if e[0].endswith("delete")]) == 1 and len([e for e in changes if e[0].endswith("insert")]) == 1,
          "Replace All is heard as one change: %r" % [(e[0], e[2], e[3]) for e in changes])

    # A reader's cut and paste (on this X server's own clipboard): the editor's undoable edits.
    session.focus_window(editor)
    events.clear()
    editable = editor.queryEditableText()
    editable.cutText(0, 2)
    wait_for(lambda: text.getText(0, -1) == expected[2:], "Cut takes the first two characters")
    editable.pasteText(text.characterCount)
    wait_for(lambda: text.getText(0, -1) == expected[2:] + expected[:2], "Paste puts them at the end")
    keys("ctrl+z")
    wait_for(lambda: text.getText(0, -1) == expected[2:], "Ctrl+Z takes the paste back")
finish("AT-SPI")
