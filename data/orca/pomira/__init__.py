# Orca's script for ﾎﾟﾐﾗ, chosen by Orca for the application named "pomira".
from .script import Script
