#!/usr/bin/python3
# Starts Orca as its own command does, with speech, braille, key echo and sounds off, but without
# its refusal to run beside another Orca of the same user (another test's, or the user's own) and
# under this script's process name, so that the two leave each other alone.
#   orca_launch.py DEBUG_LOG
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w")
from orca import orca  # once the log is set, as the orca command does

manager = orca.getSettingsManager()
# Orca logs every utterance it would speak with speech off too.
manager.activate(None, {"enableSpeech": False, "enableBraille": False, "enableKeyEcho": False, "enableSound": False})
sys.path.insert(0, manager.getPrefsDir())  # where a user's orca-scripts are found
sys.exit(orca.main())
