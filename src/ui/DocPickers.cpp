/*
 * Keeps one process-wide set of pickers, created empty on first use.
 */
#include "ui/DocPickers.h"

namespace kalmor::ui {

DocPickers &DocumentPickers()
{
    static DocPickers pickers;
    return pickers;
}

}  // namespace kalmor::ui
