// Registry hives read with hivex, from their bytes.
#include "ImageHives.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CodePages.h"
#include "Facts.h"
#include "Paths.h"

#if QUENMAR_HIVEX
#include <hivex.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Check {

#if !QUENMAR_HIVEX

bool ReadsHives() { return false; }

// Keeps the signature of the hivex version, so callers compile unchanged in either build; the
// bytes are not looked at and only the reason is filled in.
HiveLocale ReadLocale(const std::string&, unsigned)
{
    HiveLocale locale;
    locale.reason = "not read by this build";
    return locale;
}

HivePath ReadSystemPath(const std::string&, const std::string&, unsigned)
{
    HivePath path;
    path.reason = "not read by this build";
    return path;
}

#else

namespace {

constexpr std::uint32_t RegSz = 1;
constexpr std::uint32_t RegExpandSz = 2;
constexpr std::uint32_t RegDword = 4;

// hivex opens hives by their file name only: the bytes go into an anonymous file in memory
// (memfd), opened through /proc. Nothing is written to disk.
class OpenHive {
public:
    // Does not throw: on a failure hive_ stays null and reason_ says why, so a caller must test
    // Get() before it uses Key or Value.
    explicit OpenHive(const std::string& bytes)
    {
        memory_ = ::memfd_create("quenmar-check-hive", MFD_CLOEXEC);
        if (memory_ < 0) {
            reason_ = std::strerror(errno);
            return;
        }
        std::size_t done = 0;
        // A write may take only part of the bytes, so the loop goes on from where the last one
        // ended.
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(memory_, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) {
                reason_ = std::strerror(errno);
                return;
            }
            done += static_cast<std::size_t>(wrote);
        }
        // Opening the /proc name gives a new file description that starts at offset 0, so the
        // writes above need no rewind.
        const std::string name = "/proc/self/fd/" + std::to_string(memory_);
        // Cleared so that an error number left by an earlier call is not reported as hivex's
        // reason.
        errno = 0;
        hive_ = hivex_open(name.c_str(), 0);
        if (hive_ == nullptr) reason_ = errno != 0 ? std::strerror(errno) : "not a registry hive";
    }
    ~OpenHive()
    {
        // The hive is closed before the descriptor whose file it was opened from.
        if (hive_ != nullptr) hivex_close(hive_);
        if (memory_ >= 0) ::close(memory_);
    }
    OpenHive(const OpenHive&) = delete;
    OpenHive& operator=(const OpenHive&) = delete;

    hive_h* Get() const { return hive_; }
    const std::string& Reason() const { return reason_; }

    // The key at a path of names below the root (compared without case, as Windows does); 0 when
    // a name is missing.
    hive_node_h Key(const std::vector<std::string>& names) const
    {
        hive_node_h node = hivex_root(hive_);
        for (const std::string& name : names) {
            // A missing name yields node 0, which must not be handed back to hivex as a parent. An
            // empty list of names gives the root.
            if (node == 0) return 0;
            node = hivex_node_get_child(hive_, node, name.c_str());
        }
        return node;
    }

    // A value of a key; false when it is missing or cannot be read.
    bool Value(hive_node_h key, const char* name, unsigned codePage, HiveValue& value) const
    {
        const hive_value_h found = hivex_node_get_value(hive_, key, name);
        if (found == 0) return false;
        hive_type type{};
        std::size_t length = 0;
        if (hivex_value_type(hive_, found, &type, &length) != 0) return false;
        value.type = static_cast<std::uint32_t>(type);
        if (value.type == RegSz || value.type == RegExpandSz) {
            char* text = hivex_value_string(hive_, found);
            if (text == nullptr) return false;
            // hivex gives the string as UTF-8 in memory that the caller must free; it is converted
            // to the code page of the image's other ANSI text first.
            value.text = Utf8ToAnsi(text, codePage);
            std::free(text);
            // For text, data holds the converted ANSI bytes and one closing zero, not the hive's
            // own UTF-16 bytes.
            value.data.assign(value.text.begin(), value.text.end());
            value.data.push_back(0);
            return true;
        }
        hive_type raw{};
        std::size_t rawLength = 0;
        char* bytes = hivex_value_value(hive_, found, &raw, &rawLength);
        if (bytes == nullptr) return false;
        value.data.assign(bytes, bytes + rawLength);
        std::free(bytes);
        return true;
    }

private:
    int memory_ = -1;
    hive_h* hive_ = nullptr;
    std::string reason_;
};

// Splits at each backslash: "A\BC" gives "A" from the slash at 1, then "BC" from position 2 to the
// end. An empty path gives one empty name, not an empty list.
std::vector<std::string> Names(const std::string& path)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t slash = path.find('\\'); ; slash = path.find('\\', start)) {
        names.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return names;
}

// Replaces each %NAME% of `names` (compared without case); other %...% stay as they are.
std::string Expanded(const std::string& text, const std::vector<std::pair<std::string, std::string>>& names)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // Only a percent sign with another one after it can open a name; a lone one is copied as
        // text.
        const std::size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
        if (close != std::string::npos) {
            const std::string name = text.substr(i + 1, close - i - 1);
            bool replaced = false;
            for (const auto& [variable, value] : names) {
                if (Sim::SameName(name, variable)) {
                    out += value;
                    replaced = true;
                }
            }
            if (replaced) {
                i = close + 1;
                continue;
            }
        }
        // After an unknown name only its first percent sign is copied, so its closing one may open
        // the next name: with SystemRoot as C:\Windows, "%Foo%SystemRoot%" becomes
        // "%FooC:\Windows". Values put in are not scanned again.
        out += text[i++];
    }
    return out;
}

}  // namespace

bool ReadsHives() { return true; }

HiveLocale ReadLocale(const std::string& hiveBytes, unsigned codePage)
{
    HiveLocale locale;
    const OpenHive hive(hiveBytes);
    if (hive.Get() == nullptr) {
        locale.reason = hive.Reason();
        return locale;
    }
    // Set before the lookup, so that a hive that opens but lacks the value (opened, not found)
    // differs from one that could not be opened.
    locale.opened = true;
    // The hive is HKEY_USERS\.Default when Windows runs: the key below it is the one Quenmar opens.
    const std::string full = Facts::LocaleKeyPath;
    // Drops the first part of the path, up to and including the first backslash, as the hive's
    // root stands in its place.
    const std::string below = full.substr(full.find('\\') + 1);
    const hive_node_h key = hive.Key(Names(below));
    locale.found = key != 0 && hive.Value(key, "Locale", codePage, locale.value);
    return locale;
}

// Goes from Select\Current to the control set it names, then to that set's Environment key and its
// Path. Each step that fails returns with its own reason and found unset.
HivePath ReadSystemPath(const std::string& hiveBytes, const std::string& windowsFolder, unsigned codePage)
{
    HivePath result;
    const OpenHive hive(hiveBytes);
    if (hive.Get() == nullptr) {
        result.reason = hive.Reason();
        return result;
    }
    result.opened = true;
    HiveValue current;
    const hive_node_h select = hive.Key({"Select"});
    // The size is tested as well as the type, because the four bytes are indexed below.
    if (select == 0 || !hive.Value(select, "Current", codePage, current) || current.type != RegDword ||
        current.data.size() != 4) {
        result.reason = "no Select\\Current of type REG_DWORD";
        return result;
    }
    // A REG_DWORD is stored low byte first: 02 00 00 00 gives 2, hence ControlSet002. The top byte
    // is cast before its shift so that it cannot run into the sign bit of an int.
    const std::uint32_t number = static_cast<std::uint32_t>(current.data[0]) | (current.data[1] << 8) |
                                 (current.data[2] << 16) | (static_cast<std::uint32_t>(current.data[3]) << 24);
    char name[32];
    // The remainder keeps the number to three digits, so the name is always 13 characters and fits
    // the buffer.
    std::snprintf(name, sizeof name, "ControlSet%03u", static_cast<unsigned>(number % 1000));
    result.controlSet = name;
    // The number itself is tested, as the name cannot show the excess: 1001 would be formatted as
    // ControlSet001.
    if (number == 0 || number > 999) {
        result.reason = "Select\\Current is " + std::to_string(number) + ", which names no control set";
        return result;
    }
    const hive_node_h environment = hive.Key({name, "Control", "Session Manager", "Environment"});
    // Asked separately so that a missing control set gets its own reason; the longer lookup above
    // gives 0 for that and for a missing Environment key alike.
    if (hive.Key({name}) == 0) {
        result.reason = "Select\\Current names " + result.controlSet + ", which the hive does not hold";
        return result;
    }
    HiveValue path;
    if (environment == 0 || !hive.Value(environment, "Path", codePage, path) ||
        (path.type != RegSz && path.type != RegExpandSz)) {
        result.reason = result.controlSet + " has no Session Manager\\Environment\\Path of text";
        return result;
    }
    result.found = true;
    // The drive with its colon, "C:" from "C:\Windows".
    const std::string drive = windowsFolder.substr(0, 2);
    // Only REG_EXPAND_SZ text has its variables replaced, as in Windows; in a REG_SZ value
    // "%SystemRoot%" stays as written.
    result.path = path.type == RegExpandSz
                      ? Expanded(path.text, {{"SystemRoot", windowsFolder}, {"SystemDrive", drive}})
                      : path.text;
    return result;
}

#endif

}  // namespace Check
