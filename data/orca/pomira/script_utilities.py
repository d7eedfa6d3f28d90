# Orca's utilities for the program: in the vertical editor a key counts as its horizontal twin.
import pyatspi

import orca.orca_state as orca_state
import orca.script_utilities as script_utilities

# Orca decides what to read from the last key, as in horizontal text: Left and Right by character
# (with Ctrl by word), Up and Down by line. In the editor, Down and Up step through the characters
# of a column (with Ctrl through its words), Left and Right go to the next and previous column.
_HORIZONTAL_KEY = {"Down": "Right", "Up": "Left", "Left": "Down", "Right": "Up"}


class Utilities(script_utilities.Utilities):
    @staticmethod
    def isVerticalEditor(obj):
        # The editor is the program's one multi-line text.
        try:
            state = obj.getState()
            return obj.getRole() == pyatspi.ROLE_TEXT and state.contains(pyatspi.STATE_MULTI_LINE) \
                and state.contains(pyatspi.STATE_EDITABLE)
        except Exception:
            return False

    def lastKeyAndModifiers(self):
        key, modifiers = super().lastKeyAndModifiers()
        if key in _HORIZONTAL_KEY and self.isVerticalEditor(orca_state.locusOfFocus):
            key = _HORIZONTAL_KEY[key]
        return key, modifiers
