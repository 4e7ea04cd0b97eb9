// Opening the image of --image, and reading its hives.
#include "ImageOpening.h"

#include "Codes.h"
#include "FindingSink.h"
#include "DiscChecks.h"
#include "ImageHives.h"
#include "Paths.h"
#include "ProgramFacts.h"
#include "TagChecks.h"
#include "WimImage.h"

namespace Check {

namespace {

// ReadSystemPath expands %SystemRoot% to this folder and %SystemDrive% to its drive, so
// "%SystemRoot%\System32" becomes "C:\Windows\System32" wherever the image lies on the host.
constexpr char WindowsFolder[] = "C:\\Windows";

// A Locale value that Quenmar reads a locale key from: 4 hex digits, or 8 whose halves are both.
bool UsableLocale(const std::string& text)
{
    // The length is settled before any substr, so both halves exist when they are cut: "00000407"
    // is tested as "0000" and "0407", while a text of 6 digits or an empty one fails on length
    // alone.
    if (text.size() == Facts::LocaleKeyLength) return IsLocaleKey(text);
    return text.size() == 2 * Facts::LocaleKeyLength && IsLocaleKey(text.substr(0, Facts::LocaleKeyLength)) &&
           IsLocaleKey(text.substr(Facts::LocaleKeyLength));
}

// Words a type for the QC402 message; a number without a name here still shows, so 9 gives "type
// 9".
std::string TypeName(std::uint32_t type)
{
    switch (type) {
    case 0: return "REG_NONE";
    case 1: return "REG_SZ";
    case 2: return "REG_EXPAND_SZ";
    case 3: return "REG_BINARY";
    case 4: return "REG_DWORD";
    case 7: return "REG_MULTI_SZ";
    case 11: return "REG_QWORD";
    default: return "type " + std::to_string(type);
    }
}

// The hive's entry in the image, when it is a file there.
std::optional<HostEntry> HiveFile(const HostImage& image, const char* below)
{
    // A folder or anything else under the hive's name counts as no hive, and the caller then skips
    // it without a finding.
    const std::optional<HostEntry> entry = image.LookBelowRoot(below);
    if (!entry || entry->kind != HostKind::File) return std::nullopt;
    return entry;
}

// Leaves opened.locale in one of three states: unset when the hive cannot be read or its value
// cannot be used, the default key when the hive has no Locale, or the hive's own text. Unset means
// that every locale is planned, so the returns after a finding must not fill it.
void ReadDefaultHive(const HostEntry& hive, OpenedImage& opened, unsigned codePage)
{
    const FileBytes bytes = opened.image.Read(hive, MaxFileBytes);
    HiveLocale locale;
    // A failed read of the file leaves locale.opened false and puts its error in reason, so it is
    // reported by the same QC401 as a hive that hivex cannot open.
    if (bytes.ok) locale = ReadLocale(bytes.Bytes(), codePage);
    else locale.reason = bytes.error;
    const std::string every = "the plans are made for every locale of the job list, as without the image's hive";
    if (!locale.opened) {
        FindingSink(opened.findings, hive.hostPath).Add(Code::QC401, 0,
                                              "the image's default-user hive cannot be read (" + locale.reason + "): " +
                                                  every,
                                              "give the Locale with --locale, or check the hive");
        return;
    }
    opened.facts.hivesRead.push_back(DefaultHivePath);
    const std::string where = "Control Panel\\International\\" + std::string(Facts::LocaleValueName);
    if (!locale.found) {
        // RegQueryValueExA fails and Quenmar keeps its default key.
        opened.locale = Facts::DefaultLocaleKey;
        // False here tells this default apart from the same key written in the hive.
        opened.hiveHasLocale = false;
        return;
    }
    // Types 1 and 2 are REG_SZ and REG_EXPAND_SZ, the two for which HiveValue carries text; for
    // the others the message names the type instead.
    const bool text = locale.value.type == 1 || locale.value.type == 2;
    if (!text || !UsableLocale(locale.value.text)) {
        FindingSink(opened.findings, hive.hostPath).Add(Code::QC402, 0,
            "the image's default-user hive holds " + where + " as " +
                (text ? Quoted(locale.value.text) + ", which is not 4 or 8 hex digits"
                      : TypeName(locale.value.type) + ", not text") +
                ": Quenmar reads no locale key it can look up; " + every,
            "set the default user's Locale to a locale's 8 hex digits, as 00000409");
        return;
    }
    opened.locale = locale.value.text;
    opened.hiveHasLocale = true;
}

void ReadSystemHive(const HostEntry& hive, OpenedImage& opened, unsigned codePage)
{
    const FileBytes bytes = opened.image.Read(hive, MaxFileBytes);
    const HivePath path = bytes.ok ? ReadSystemPath(bytes.Bytes(), WindowsFolder, codePage)
                                   : HivePath{false, false, {}, {}, bytes.error};
    const std::string fallback = "the program search uses the default folders only (" + JobListFolder() +
                                 " and the system folders)";
    if (!path.opened) {
        FindingSink(opened.findings, hive.hostPath).Add(Code::QC401, 0,
                                              "the image's SYSTEM hive cannot be read (" + path.reason + "): " + fallback,
                                              "check the hive");
        return;
    }
    opened.facts.hivesRead.push_back(SystemHivePath);
    if (!path.found) {
        FindingSink(opened.findings, hive.hostPath).Add(Code::QC403, 0,
                                              "the image's SYSTEM hive gives no PATH: " + path.reason + "; " + fallback,
                                              "check the hive's Select\\Current and its control set");
        return;
    }
    std::vector<std::string> folders;
    std::size_t start = 0;
    // Splits at each ';' and drops empty parts: "C:\A;;C:\B" gives C:\A, an empty part that is
    // skipped, and C:\B. The last part has no ';' after it, so the loop ends in its body, once
    // that part is taken. After a trailing ';' start equals the text's length, where substr still
    // gives an empty part.
    for (std::size_t end = path.path.find(';');; end = path.path.find(';', start)) {
        const std::string folder = path.path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty()) folders.push_back(folder);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The facts take their copy first, because the vector is moved away two lines on.
    opened.facts.searchPath = folders;
    opened.facts.controlSet = path.controlSet;
    opened.image.SetPathFolders(std::move(folders));
}

}  // namespace

OpenedImage OpenImage(const std::string& given, unsigned codePage, bool readLocale, bool readPath)
{
    OpenedImage opened;
    if (NamesWimFile(given)) {
        WimImageInfo info;
        opened.image = HostImage::WholeImageIn(OpenWimImage(given, info));
        opened.facts.kind = "wim";
        opened.facts.path = info.file;
        opened.facts.index = info.index;
        opened.facts.name = info.name;
    } else {
        if (ResolveBelow(given, "").kind != HostKind::Folder) throw UnreadableInput{given + ": no such folder (the image's root)"};
        opened.image = HostImage::ImageRoot(given);
        opened.facts.kind = "folder";
        opened.facts.path = given;
    }
    // Looked up even in a build that cannot read hives, so that QC404 names just the hives that
    // are there and were asked for; the others give nullopt and no finding.
    const std::optional<HostEntry> defaultHive = readLocale ? HiveFile(opened.image, DefaultHivePath) : std::nullopt;
    const std::optional<HostEntry> systemHive = readPath ? HiveFile(opened.image, SystemHivePath) : std::nullopt;
    if (!ReadsHives()) {
        // QuenmarCheck.exe: the hives are named, never silently passed over.
        const std::string hint = "run the Linux build of quenmar-check to read the image's hives";
        if (defaultHive) FindingSink(opened.findings, defaultHive->hostPath).Add(Code::QC404, 0, "not read by this build: pass --locale", hint);
        if (systemHive) {
            FindingSink(opened.findings, systemHive->hostPath).Add(Code::QC404, 0,
                "not read by this build: the program search uses the default folders only, not the image's PATH", hint);
        }
        return opened;
    }
    if (defaultHive) ReadDefaultHive(*defaultHive, opened, codePage);
    if (systemHive) ReadSystemHive(*systemHive, opened, codePage);
    return opened;
}

}  // namespace Check
