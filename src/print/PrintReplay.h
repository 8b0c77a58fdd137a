#pragma once
// Replay of one recorded page onto the engine's current surface (the preview's page image
// or the printer's page): each command is applied through the engine's layout operations
// with the recording off. iPage is the page's 1-based number in the document.
//
// A page's commands assume the state the earlier pages left (fonts, tabs, columns, pen).
// When the page belongs to the running document and the engine does not already hold the
// state of that page's start on an equal surface, the earlier pages are first replayed
// without drawing, so a page looks the same whichever page was drawn before it.
#include "print/PrintDr1.h"

class TMWPrintObject;

void replayPage(TMWPrintObject& engine, const TMWPageList& page, int iPage);

// Forgets what the last replay left, so the next page is brought to its start state anew.
void forgetReplayState();
