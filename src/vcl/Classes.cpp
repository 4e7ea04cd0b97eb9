// TStringList: the VCL's list of texts.
#include "Classes.h"

#include <cstdio>

// Checks the index, then returns a reference into the vector's own storage, which a later Add can
// invalidate.
const AnsiString& TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count()) {
        char message[64];
        std::snprintf(message, sizeof message, "List index out of bounds (%d)", index);
        throw EStringListError(message);
    }
    return items_[static_cast<std::size_t>(index)];
}
