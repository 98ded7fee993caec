// Resource numbers shared by the resource scripts and the programs.
#pragma once

#define KORVANEL_ICON 1
#define KORVANEL_ANIMATION 101
