// The about box: the product's name, its version and credit lines. It has no handlers;
// its OK button and close box end it.
#pragma once

#include "platform/Dialog.h"
#include "runtime/Texts.h"

namespace morravix {

class TAboutBox {
public:
    // The box's controls in the user's language; the object lives for the whole program.
    static const DialogLayout& Layout();
    static const DialogLayout& Layout(Language language);
};

} // namespace morravix
