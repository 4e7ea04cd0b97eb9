// TStringList: the VCL's list of texts, indexed from 0.
#pragma once

#include <vector>

#include "AnsiString.h"
#include "TObject.h"

class TStringList : public TObject {
public:
    void Add(const AnsiString& text) { items_.push_back(text); }
    int Count() const { return static_cast<int>(items_.size()); }
    // Item index; raises EStringListError for an index outside the list.
    const AnsiString& Strings(int index) const;

private:
    std::vector<AnsiString, VclAllocator<AnsiString>> items_;
};
