// Checks of CDCount, the number of discs in the set, and of the disc folders given for it.
#include "DiscSetFamilies.h"

namespace Check {

void CheckDiscCount(const DiscSetView& view, FindingSink& sink)
{
    const DiscSet& set = view.set;
    const std::string countKey = Facts::DiscCountKey;
    const std::optional<Sim::Ini::Line> countLine = view.countLine;
    // A count that is no number reads as 0: QC212, not QC205, which is for a 0 or less written so.
    const bool notANumber = countLine.has_value() && set.cdCount == 0 &&
                            !IsPlainNumber(BeforeComment(ReadWholeValue(view.file, Facts::DiscSetSection, countKey)));
    if (notANumber) {
        sink.Add(Code::QC212, view.countAt,
                 countKey + "=" + std::string(countLine->value) + " is not a number: Quenmar reads it as 0 and installs nothing",
                 "write the number of discs in digits: " + countKey + "=2");
    } else if (set.cdCount <= 0) {
        sink.Add(Code::QC205, view.countAt,
                 countKey + "=" + std::to_string(set.cdCount) + ": Quenmar installs nothing from the discs",
                 "write the number of discs in the set");
    }
    if (set.cdCount > MaxDiscs) {
        sink.Add(Code::QC206, view.countAt,
                 countKey + "=" + std::to_string(set.cdCount) + ": Quenmar reads only discs 1 to " +
                     std::to_string(MaxDiscs),
                 "a set has at most " + std::to_string(MaxDiscs) + " discs");
    }
    const std::size_t given = view.discs.size();
    if (set.count >= 1 && static_cast<int>(given) != set.count) {
        sink.Add(Code::QC207, view.countAt,
                 "the set has " + std::to_string(set.count) + " disc" + (set.count == 1 ? "" : "s") + " (" + countKey +
                     (!countLine.has_value() ? " missing, read as " + std::to_string(Facts::DefaultDiscCount)
                                           : "=" + std::string(countLine->value)) +
                     "), but " + std::to_string(given) + " disc folder" + (given == 1 ? " was" : "s were") + " given",
                 "give one folder per disc, in order, or correct " + countKey);
    }
}

}  // namespace Check
