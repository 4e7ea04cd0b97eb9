// Names near those the program reads.
#include "NearNames.h"

#include <unordered_map>
#include <unordered_set>

#include <algorithm>
#include <array>
#include <deque>

#include "FindingSink.h"
#include "Paths.h"

namespace Check {

namespace {

// The length Squeezed gives, without making the name: most sections of a large file are near
// nothing, and their squeezed names need not be made to show it.
std::size_t SqueezedLength(std::string_view folded)
{
    std::size_t length = 0;
    char last = '\0';
    for (char c : folded) {
        if (c == ' ' || c == '\t' || c == '_') continue;
        ++length;
        last = c;
    }
    return length > 0 && last == 's' ? length - 1 : length;
}

std::string Squeezed(const std::string& name)
{
    std::string squeezed;
    for (char c : Sim::Folded(name)) {
        if (c != ' ' && c != '\t' && c != '_') squeezed += c;
    }
    if (!squeezed.empty() && squeezed.back() == 's') squeezed.pop_back();
    return squeezed;
}

// Edits from a to b: insertions, deletions, changes, and swaps of two neighbours. For names of at
// most MaxName characters (the callers pass no longer ones: their lengths differ too much).
constexpr std::size_t MaxName = 63;

std::size_t Edits(const std::string& a, const std::string& b)
{
    if (a.size() > MaxName || b.size() > MaxName) return MaxName;
    // Three rows of the table are enough for the swap: the row before the last, the last, this one.
    std::array<std::array<std::size_t, MaxName + 1>, 3> rows{};
    for (std::size_t j = 0; j <= b.size(); ++j) rows[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::array<std::size_t, MaxName + 1>& row = rows[i % 3];
        const std::array<std::size_t, MaxName + 1>& last = rows[(i - 1) % 3];
        const std::array<std::size_t, MaxName + 1>& before = rows[(i + 1) % 3];  // i - 2
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
        }
    }
    return rows[a.size() % 3][b.size()];
}

// A name as IsNearName compares it: folded, and folded and squeezed. Made once for a name that is
// compared with many others (every section of a file with every section read).
struct NearForm {
    explicit NearForm(const std::string& name) : folded(Sim::Folded(name)), squeezed(Squeezed(folded)) {}
    std::string folded;
    std::string squeezed;
};

// The edits allowed from a name read: two from a long name, one from a short one.
int MostEdits(std::size_t readLength) { return readLength >= 8 ? 2 : 1; }

// Whether two folded names, the second read, are within the edits its length allows. Names far
// apart in length are never near: no table of edits for them.
bool WithinEdits(const std::string& written, const std::string& read)
{
    const std::size_t most = static_cast<std::size_t>(MostEdits(read.size()));
    const std::size_t apart = written.size() > read.size() ? written.size() - read.size() : read.size() - written.size();
    return apart <= most && Edits(written, read) <= most;
}

bool IsNear(const NearForm& a, const NearForm& b)
{
    if (a.folded == b.folded || b.folded.empty()) return false;
    if (a.squeezed == b.squeezed) return true;
    return WithinEdits(a.folded, b.folded);
}

// Polynomial hashes of a name's prefixes, so that the hash of what is left after deleting one or
// two bytes comes from three of them at once, not from another pass over the name.
class PrefixHashes {
public:
    explicit PrefixHashes(std::string_view name) : size_(name.size())
    {
        powers_[0] = 1;
        prefixes_[0] = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            powers_[i + 1] = powers_[i] * Base;
            prefixes_[i + 1] = prefixes_[i] * Base + static_cast<unsigned char>(name[i]) + 1;
        }
    }
    // The hash of bytes [from, to).
    std::uint64_t Of(std::size_t from, std::size_t to) const { return prefixes_[to] - prefixes_[from] * powers_[to - from]; }
    std::uint64_t Power(std::size_t n) const { return powers_[n]; }
    std::size_t Size() const { return size_; }

private:
    static constexpr std::uint64_t Base = 0x100000001b3ull;
    std::size_t size_;
    std::array<std::uint64_t, MaxName + 1> powers_{};
    std::array<std::uint64_t, MaxName + 1> prefixes_{};
};

// The key of a deletion variant: its hash, its length and the number of edits of the names it
// stands for (1 or 2), mixed so that their top bits spread evenly over the directory.
std::uint64_t VariantKey(std::uint64_t hash, std::size_t length, int most)
{
    std::uint64_t key = hash ^ (static_cast<std::uint64_t>(length) << 56) ^ (static_cast<std::uint64_t>(most) << 62);
    key ^= key >> 30;
    key *= 0xbf58476d1ce4e5b9ull;
    key ^= key >> 27;
    key *= 0x94d049bb133111ebull;
    key ^= key >> 31;
    return key;
}

// Calls take(key) for every name left after deleting at most `most` (1 or 2) bytes of `name`
// (at most MaxName bytes). Two names within `most` edits of each other leave a name in common
// this way (a change or a swap of neighbours is a deletion from each); the converse does not
// hold, so a match is only a candidate. Of a run of equal bytes only the first is deleted: the
// others leave the same name.
template <class Take>
void ForEachDeletion(std::string_view name, int most, Take take)
{
    if (name.size() > MaxName) return;  // edits are not counted for it
    const PrefixHashes hashes(name);
    const std::size_t n = hashes.Size();
    take(VariantKey(hashes.Of(0, n), n, most));
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && name[i] == name[i - 1]) continue;
        const std::uint64_t before = hashes.Of(0, i);
        take(VariantKey(before * hashes.Power(n - 1 - i) + hashes.Of(i + 1, n), n - 1, most));
        if (most < 2) continue;
        for (std::size_t j = i + 1; j < n; ++j) {
            // The byte before j once i is gone.
            const bool hasPrevious = j - 1 != i || i > 0;
            const char previous = j - 1 != i ? name[j - 1] : (i > 0 ? name[i - 1] : '\0');
            if (hasPrevious && name[j] == previous) continue;
            take(VariantKey(before * hashes.Power(n - 2 - i) + hashes.Of(i + 1, j) * hashes.Power(n - 1 - j) +
                                hashes.Of(j + 1, n),
                            n - 2, most));
        }
    }
}


std::size_t DeletionCount(std::size_t n, int most) { return 1 + n + (most == 2 ? n * (n - 1) / 2 : 0); }


// The names read from `first` to `last` (places in the list of names that edits can reach),
// indexed by those of their deletion variants whose key falls in one part of `parts`: each entry
// is the variant's key with its low bits replaced by the name's place in the list, in a directory
// of buckets by the key's top bits. Many names are indexed one part at a time, so that the index
// stays small; each part costs another pass that makes the variants, but the look-ups, which wait
// for memory, are made once in all.
class DeletionIndex {
public:
    static constexpr std::size_t MaxNames = std::size_t{1} << 21;

    DeletionIndex(const std::vector<std::string>& folded, const std::vector<std::uint32_t>& places, std::size_t first,
                  std::size_t last, std::size_t part, std::size_t parts, std::size_t variants)
        : folded_(folded), places_(places), first_(first), last_(last), part_(part), parts_(parts)
    {
        // About two entries a bucket.
        while (shift_ > 32 && (std::size_t{2} << (64 - shift_)) < variants) --shift_;
        directory_.assign((std::size_t{1} << (64 - shift_)) + 1, 0);
        // Counted, then placed: the entries fall into their buckets without a sort. Each bucket's
        // start serves as its cursor and ends as the next one's start, then moves back one.
        Each([this](std::uint64_t key, std::size_t) { ++directory_[(key >> shift_) + 1]; });
        for (std::size_t b = 1; b < directory_.size(); ++b) directory_[b] += directory_[b - 1];
        entries_.resize(directory_.back());
        Each([this](std::uint64_t key, std::size_t at) {
            entries_[directory_[key >> shift_]++] = (key & ~PlaceMask) | static_cast<std::uint64_t>(at - first_);
        });
        for (std::size_t b = directory_.size() - 1; b > 0; --b) directory_[b] = directory_[b - 1];
        directory_[0] = 0;
        seen_.assign(last_ - first_, 0);
        for (std::size_t at = first_; at < last_; ++at) {
            const std::size_t length = folded_[places_[at]].size();
            lengths_[MostEdits(length) - 1] |= std::uint64_t{1} << length;
        }
    }

    // The first place in `read` (below `best`) of a name indexed that `written` (folded, at most
    // MaxName bytes) is within edits of; `best` when there is none.
    std::uint32_t FirstWithinEdits(const std::string& written, std::uint32_t best)
    {
        if (++query_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            query_ = 1;
        }
        const std::size_t length = written.size();
        for (int most = 1; most <= 2; ++most) {
            // Only names whose length is within `most` of this one's.
            const std::size_t low = length > static_cast<std::size_t>(most) ? length - most : 0;
            const std::uint64_t near = (~std::uint64_t{0} << low) & (length + most >= 63 ? ~std::uint64_t{0}
                                                                                       : (std::uint64_t{2} << (length + most)) - 1);
            if ((lengths_[most - 1] & near) == 0) continue;
            ForEachDeletion(written, most, [&](std::uint64_t key) {
                if (PartOf(key) != part_) return;
                const std::size_t bucket = key >> shift_;
                for (std::uint32_t e = directory_[bucket]; e < directory_[bucket + 1]; ++e) {
                    const std::uint64_t entry = entries_[e];
                    if ((entry & ~PlaceMask) != (key & ~PlaceMask)) continue;
                    const std::size_t at = first_ + static_cast<std::size_t>(entry & PlaceMask);
                    const std::uint32_t place = places_[at];
                    if (place >= best || seen_[at - first_] == query_) continue;
                    seen_[at - first_] = query_;
                    if (WithinEdits(written, folded_[place])) best = place;
                }
            });
        }
        return best;
    }

private:
    static constexpr std::uint64_t PlaceMask = MaxNames - 1;

    // The part of a key, from its low half (the bucket comes from the top bits), scaled to the
    // number of parts by a multiplication rather than a division.
    std::size_t PartOf(std::uint64_t key) const
    {
        return static_cast<std::size_t>(((key & 0xffffffffu) * static_cast<std::uint64_t>(parts_)) >> 32);
    }

    template <class Take>
    void Each(Take take) const
    {
        for (std::size_t at = first_; at < last_; ++at) {
            const std::string& name = folded_[places_[at]];
            ForEachDeletion(name, MostEdits(name.size()), [&](std::uint64_t key) {
                if (PartOf(key) == part_) take(key, at);
            });
        }
    }

    const std::vector<std::string>& folded_;
    const std::vector<std::uint32_t>& places_;
    std::size_t first_;
    std::size_t last_;
    std::size_t part_;
    std::size_t parts_;
    int shift_ = 63;
    std::vector<std::uint32_t> directory_;
    std::vector<std::uint64_t> entries_;
    std::vector<std::uint32_t> seen_;
    std::uint32_t query_ = 0;
    std::array<std::uint64_t, 2> lengths_{};  // bit n: a name of n bytes, for one edit and for two
};

// Marks a written name that is itself one of the names read.
constexpr std::uint32_t IsRead = UINT32_MAX - 1;

// Up to this many names that edits can reach are compared with each written name one by one: an
// index costs more than it saves for the few sections of a disc set or a short job list.
constexpr std::size_t ComparedOneByOne = 32;

}  // namespace

bool IsNearName(const std::string& written, const std::string& read) { return IsNear(NearForm(written), NearForm(read)); }

std::vector<std::uint32_t> FirstNearNames(const std::vector<std::string>& read, std::size_t writtenCount,
                                          const std::function<std::string_view(std::size_t)>& writtenAt,
                                          std::size_t indexedVariants)
{
    // IsNear's order of tests, for all the names read at once: the same name is never near; the
    // same squeezed name is, whatever the lengths; then edits, up to MaxName bytes.
    std::vector<std::string> folded;
    std::unordered_set<std::string> readNames;
    std::unordered_map<std::string, std::uint32_t> firstSqueezed;
    std::vector<std::uint32_t> editable;  // places of the names edits can reach, in order
    // The lengths of the names read, plain and squeezed: a name of another length is looked up in
    // neither table.
    std::vector<bool> readLengths;
    std::vector<bool> squeezedLengths;
    const auto mark = [](std::vector<bool>& lengths, std::size_t length) {
        if (length >= lengths.size()) lengths.resize(length + 1);
        lengths[length] = true;
    };
    const auto marked = [](const std::vector<bool>& lengths, std::size_t length) {
        return length < lengths.size() && lengths[length];
    };
    for (std::size_t i = 0; i < read.size(); ++i) {
        folded.push_back(Sim::Folded(read[i]));
        readNames.insert(folded.back());
        mark(readLengths, folded.back().size());
        if (folded.back().empty()) continue;  // no name is near an empty one
        const std::string squeezed = Squeezed(folded.back());
        firstSqueezed.emplace(squeezed, static_cast<std::uint32_t>(i));
        mark(squeezedLengths, squeezed.size());
        if (folded.back().size() <= MaxName) editable.push_back(static_cast<std::uint32_t>(i));
    }
    std::vector<std::uint32_t> first(writtenCount, NotNear);
    // The names of a large file's sections lie far apart in its text: each is asked for a few
    // names ahead, so that reading it does not wait for memory.
    constexpr std::size_t Ahead = 8;
    for (std::size_t w = 0; w < std::min(Ahead, writtenCount); ++w) __builtin_prefetch(writtenAt(w).data());
    for (std::size_t w = 0; w < writtenCount; ++w) {
        if (w + Ahead < writtenCount) __builtin_prefetch(writtenAt(w + Ahead).data());
        const std::string name = Sim::Folded(std::string(writtenAt(w)));
        if (marked(readLengths, name.size()) && readNames.count(name) != 0) {
            first[w] = IsRead;
            continue;
        }
        if (marked(squeezedLengths, SqueezedLength(name))) {
            const auto squeezed = firstSqueezed.find(Squeezed(name));
            if (squeezed != firstSqueezed.end()) first[w] = squeezed->second;
        }
        if (editable.size() > ComparedOneByOne || name.size() > MaxName) continue;
        for (std::uint32_t place : editable) {
            if (place >= first[w]) break;
            if (WithinEdits(name, folded[place])) {
                first[w] = place;
                break;
            }
        }
    }
    if (editable.size() > ComparedOneByOne) {
        // In groups of names in their order (as many as an entry can place): a name found near one
        // group is near nothing earlier. A group's variants are indexed in parts.
        for (std::size_t from = 0; from < editable.size();) {
            const std::size_t to = std::min(editable.size(), from + DeletionIndex::MaxNames);
            // Not made for sections that are all read, or all near an earlier name already (a job
            // list of thousands of tags, each with its section).
            const bool asked = std::any_of(first.begin(), first.end(),
                                           [&](std::uint32_t place) { return place > editable[from] && place != IsRead; });
            if (!asked) break;
            std::size_t variants = 0;
            for (std::size_t at = from; at < to; ++at) {
                const std::size_t length = folded[editable[at]].size();
                variants += DeletionCount(length, MostEdits(length));
            }
            const std::size_t most = std::max<std::size_t>(1, indexedVariants);
            const std::size_t parts = std::min<std::size_t>(UINT32_MAX, (variants + most - 1) / most);
            for (std::size_t part = 0; part < parts; ++part) {
                DeletionIndex index(folded, editable, from, to, part, parts, variants / parts + 1);
                for (std::size_t w = 0; w < writtenCount; ++w) {
                    if (first[w] <= editable[from] || first[w] == IsRead) continue;
                    const std::string name = Sim::Folded(std::string(writtenAt(w)));
                    if (name.size() <= MaxName) first[w] = index.FirstWithinEdits(name, first[w]);
                }
            }
            from = to;
        }
    }
    for (std::uint32_t& place : first) {
        if (place == IsRead) place = NotNear;
    }
    return first;
}

std::vector<const IniIndex::Section*> CheckNearSections(const CheckedFile& file, const std::vector<ReadSection>& read,
                                                        std::vector<Finding>& findings)
{
    FindingSink sink(findings, file.name);
    std::vector<const IniIndex::Section*> near;
    std::vector<std::string> names;
    for (const ReadSection& r : read) names.push_back(r.name);
    const std::deque<IniIndex::Section>& sections = file.index.Sections();
    const std::vector<std::uint32_t> first =
        FirstNearNames(names, sections.size(), [&sections](std::size_t i) { return sections[i].Header().name; });
    for (std::size_t s = 0; s < sections.size(); ++s) {
        if (first[s] == NotNear) continue;
        const IniIndex::Section& section = sections[s];
        const std::string name(section.Header().name);
        const ReadSection& r = read[first[s]];
        const IniIndex::Section* there = file.index.Find(r.name);
        sink.Add(
            Code::QC125, section.Header().number,
            "Quenmar never reads [" + name + "]; it reads [" + r.name + "], " +
                (there != nullptr ? "which is at line " + std::to_string(there->Header().number) +
                                        ": nothing of this section counts"
                                  : "which this file lacks, so " + r.whenMissing),
            there != nullptr ? "merge it into [" + r.name + "]" : "name the section [" + r.name + "]");
        near.push_back(&section);
    }
    return near;
}

}  // namespace Check
