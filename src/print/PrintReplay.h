#pragma once
// Replay of one recorded page onto the engine's current surface (the preview's page image
// or the printer's page): each command is applied through the engine's layout operations
// with the recording off. iPage is the page's 1-based number in the document.
#include "print/PrintDr1.h"

class TMWPrintObject;

void replayPage(TMWPrintObject& engine, const TMWPageList& page, int iPage);
