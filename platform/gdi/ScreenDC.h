// A context of the screen for measuring text: it knows the screen's resolution and the fonts but
// draws nothing.
#pragma once

#include "platform/gdi/DC.h"

class CScreenDC : public CDC {
public:
    CScreenDC();
};
