// Resource and control numbers shared by the resource scripts, the programs
// and the Wine tests that find the controls by them.
#pragma once

#define KORVANEL_ICON 1
#define KORVANEL_ANIMATION 101

// Brixolt's job window (TForm17).
#define BRIXOLT_LABEL1 1001
#define BRIXOLT_EURL 1002
#define BRIXOLT_LHINW 1003
#define BRIXOLT_ANIM 1004
#define BRIXOLT_PIC 1005
#define BRIXOLT_PBAR 1006
#define BRIXOLT_BUTTON2 1007

// Pavento's window (TForm15); the four radio buttons follow each other.
#define PAVENTO_GROUPBOX1 1101
#define PAVENTO_A2007 1102
#define PAVENTO_A2010 1103
#define PAVENTO_A2013 1104
#define PAVENTO_A2016 1105
#define PAVENTO_BUTTON2 1106
#define PAVENTO_BUTTON1 1107
#define PAVENTO_STATUSBAR1 1108
