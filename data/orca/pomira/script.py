# The program's Orca script: Qt's own, with the arrow keys of the vertical editor read by what they move over.
from orca.scripts.toolkits import Qt

from .script_utilities import Utilities


class Script(Qt.Script):
    def getUtilities(self):
        return Utilities(self)
