# The program's Orca script: Qt's, with the vertical editor's arrow keys read by what they move over.
from orca.scripts.toolkits import Qt

from .script_utilities import Utilities


class Script(Qt.Script):
    def getUtilities(self):
        return Utilities(self)
