// quenmar-check on an image as it will boot: a folder or an image in a WIM file, whose own
// registry hives give the Locale that picks the job section and the PATH that finds a bare
// program name. The hives and WIMs are made here (ImageFixture.h).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ImageFixture.h"
#include "SimFixture.h"
#include "TempFolder.h"
#include "Tool.h"

namespace {

// Builds small Windows images from hives and programs laid out in temporary folders, runs the
// checker on them inside the test process, and compares its plans, findings and exit codes with
// table rows. LayOut turns a row into a folder, CaptureWim packs that folder, RunTool returns the
// exit code with both output streams, and ExpectPlans reads the JSON report. The folder must be
// complete before it is captured, since the WIM holds what stood there at that moment. The
// remaining tests cover the hive writer itself, the choice among several images, and WIM files
// that cannot be read.
struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

ToolRun RunTool(std::vector<std::string> arguments)
{
    // The program name has to go in before any pointer is taken: inserting at the front moves the
    // strings, and the c_str() pointers collected below would no longer be valid.
    arguments.insert(arguments.begin(), "quenmar-check");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out, err;
    const int code = Check::RunTool(Check::BuildStyle(), static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

// Each section gives a different first step, so a plan shows which one was picked: 0409 leads
// through ENG to [ENGPath], 0407 through GER to [GERPath], and a locale without a tag, such as
// 0809, to the plain [Path]. Only [GERPath] starts with a bare program name, so only there does
// the image's PATH decide whether the first step is found.
constexpr char JobList[] =
    "[OS_Language_Tag]\r\n0409=ENG\r\n0407=GER\r\n"
    "[ENGPath]\r\nNum=1\r\nPath1=C:\\sysprep\\apps\\setup.exe /q\r\nTitle1=setup\r\nTime1=5\r\n"
    "[GERPath]\r\nNum=2\r\nPath1=helper.exe /q\r\nTitle1=helfer\r\nTime1=7\r\n"
    "Path2=C:\\sysprep\\apps\\setup.exe /de\r\nTitle2=setup\r\nTime2=9\r\n"
    "[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\apps\\setup.exe\r\nTitle1=setup\r\nTime1=1\r\n";

// Relative to the image's root. The report's hivesRead is compared with these same strings, so
// their spelling matters beyond the place where the hives are written.
constexpr char DefaultHive[] = "Windows\\System32\\config\\DEFAULT";
constexpr char SystemHive[] = "Windows\\System32\\config\\SYSTEM";
constexpr char International[] = "Control Panel\\International";

// The default type 1 is REG_SZ; a PATH with variables in it is passed as 2, REG_EXPAND_SZ.
HiveValueSpec Text(const char* key, const char* name, const std::string& text, std::uint32_t type = 1)
{
    HiveValueSpec value;
    value.key = key;
    value.name = name;
    value.type = type;
    value.text = text;
    return value;
}

// Type 4 is REG_DWORD, whose bytes are stored lowest first: 0x407 becomes 07 04 00 00.
HiveValueSpec Dword(const char* key, const char* name, std::uint32_t number)
{
    HiveValueSpec value;
    value.key = key;
    value.name = name;
    value.type = 4;
    for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
    return value;
}

// The SYSTEM hive of a Windows whose current control set is `current`, holding ControlSet001
// with this Path.
std::vector<HiveValueSpec> SystemWithPath(const std::string& path, std::uint32_t current = 1)
{
    // Only ControlSet001 is ever written. With `current` 2 the Select key therefore names a set
    // the hive does not hold, which is the case that expects QC403.
    return {Dword("Select", "Current", current),
            Text("ControlSet001\\Control\\Session Manager\\Environment", "Path", path, 2)};
}

// Missing writes no file at all, while Random writes a file that is no hive; the first passes
// without a finding, the second gives QC401 for each such hive.
enum class HiveBytes { Written, Random, Missing };

// The row's name goes to the TableRow base, hence the inner braces around it in the table.
struct HiveCase : TableRow {
    HiveBytes defaultKind;
    // Used only when the kind beside it is Written; the same holds for systemValues.
    std::vector<HiveValueSpec> defaultValues;
    HiveBytes systemKind;
    std::vector<HiveValueSpec> systemValues;
    // Added after the --image argument in both runs, so the folder and the WIM are checked with
    // the same options.
    std::vector<std::string> options;
    // Each plan as "locale/localeFrom/section", in order.
    std::vector<std::string> plans;
    // Only codes that begin with QC4 are compared; other findings, such as those about a missing
    // program, do not make a row fail.
    std::vector<std::string> codes;  // of the findings about the hives, in order
    // The first plan's first step: "found <program>", "NOT FOUND <program>".
    std::string firstStep;
};

const std::vector<HiveCase>& HiveCases()
{
    // What is expected when the image gives no usable locale: one plan for each tag in the job
    // list, and 0809 standing for a locale the list does not name.
    const std::vector<std::string> everyLocale = {"0409/job list/ENGPath", "0407/job list/GERPath",
                                                  "0809/job list/Path"};
    // A readable hive without the value still decides, giving 0409 from the image, whereas a
    // missing or unreadable hive or a bad value leaves every locale open. The too-long Locale has
    // nine characters where the accepted ones have eight. The long PATH is 9990 letters followed
    // by ";C:\Tools", so helper.exe is found only if the end of the value survives the reading.
    static const std::vector<HiveCase> cases = {
        {{"TheDefaultUsersLocalePicksTheSection"}, HiveBytes::Written, {Text(International, "Locale", "00000407")},
         HiveBytes::Missing, {}, {}, {"00000407/image/GERPath"}, {}, "NOT FOUND C:\\sysprep\\helper.exe"},
        {{"AHiveWithoutTheValueRunsTheDefaultKey"}, HiveBytes::Written, {Text(International, "sLanguage", "DEU")},
         HiveBytes::Missing, {}, {}, {"0409/image/ENGPath"}, {}, "found C:\\sysprep\\apps\\setup.exe"},
        {{"TheOptionWins"}, HiveBytes::Written, {Text(International, "Locale", "00000407")}, HiveBytes::Missing, {},
         {"--locale", "00000409"}, {"00000409/option/ENGPath"}, {}, "found C:\\sysprep\\apps\\setup.exe"},
        {{"NoHiveMeansEveryLocale"}, HiveBytes::Missing, {}, HiveBytes::Missing, {}, {}, everyLocale, {},
         "found C:\\sysprep\\apps\\setup.exe"},
        {{"ALocaleOfAnotherTypeIsNamed"}, HiveBytes::Written, {Dword(International, "Locale", 0x407)},
         HiveBytes::Missing, {}, {}, everyLocale, {"QC402"}, "found C:\\sysprep\\apps\\setup.exe"},
        {{"ALocaleTooLongIsNamed"}, HiveBytes::Written, {Text(International, "Locale", "000004070")},
         HiveBytes::Missing, {}, {}, everyLocale, {"QC402"}, "found C:\\sysprep\\apps\\setup.exe"},
        {{"AHiveOfRandomBytesIsAWarning"}, HiveBytes::Random, {}, HiveBytes::Random, {}, {}, everyLocale,
         {"QC401", "QC401"}, "found C:\\sysprep\\apps\\setup.exe"},
        // The bare name is found through the image's own PATH, its variables expanded.
        {{"TheSystemHivesPathFindsABareName"}, HiveBytes::Written, {Text(International, "Locale", "00000407")},
         HiveBytes::Written, SystemWithPath("%SystemRoot%\\system32;%SystemRoot%;%SystemDrive%\\Tools"), {},
         {"00000407/image/GERPath"}, {}, "found C:\\Tools\\helper.exe"},
        {{"ACurrentControlSetThatIsNotThere"}, HiveBytes::Written, {Text(International, "Locale", "00000407")},
         HiveBytes::Written, SystemWithPath("%SystemDrive%\\Tools", 2), {}, {"00000407/image/GERPath"}, {"QC403"},
         "NOT FOUND C:\\sysprep\\helper.exe"},
        {{"APathOfTenThousandCharacters"}, HiveBytes::Written, {Text(International, "Locale", "00000407")},
         HiveBytes::Written, SystemWithPath(std::string(9990, 'p') + ";C:\\Tools"), {}, {"00000407/image/GERPath"}, {},
         "found C:\\Tools\\helper.exe"},
    };
    return cases;
}

// The image's folder: the job list, its program, a helper on the PATH, and the hives of the row.
void LayOut(TempFolder& root, const HiveCase& c)
{
    // helper.exe stands in Tools alone, neither beside the job list nor in the Windows folders, so
    // a bare "helper.exe" can be found only through a PATH that names C:\Tools.
    root.Write("sysprep\\path.ini", JobList);
    root.Write("sysprep\\apps\\setup.exe", "MZ");
    root.Write("Tools\\helper.exe", "MZ");
    root.Write("Windows\\regedit.exe", "MZ");
    // Made for every row, so a Missing hive means an absent file in an existing folder.
    root.MakeFolder("Windows\\System32\\config");
    // Kept apart from the image's folder, so that the empty hive used for writing is not captured
    // into the WIM.
    TempFolder scratch("scratch");
    const auto write = [&](const char* where, HiveBytes kind, const std::vector<HiveValueSpec>& values) {
        if (kind == HiveBytes::Missing) return;
        if (kind == HiveBytes::Random) {
            std::string noise;
            // The bytes follow from the index, so each run gets the same noise: it begins 0D FC EB
            // DA and does not carry the "regf" mark that opens a hive.
            for (int i = 0; i < 9000; ++i) noise += static_cast<char>((i * 7919 + 13) & 0xFF);
            root.Write(where, noise);
            return;
        }
        WriteHive(root.At(where), scratch.Path(), values);
    };
    write(DefaultHive, c.defaultKind, c.defaultValues);
    write(SystemHive, c.systemKind, c.systemValues);
}

// An ASSERT here leaves only this function; the calling test goes on to its next step.
void ExpectPlans(const ToolRun& run, const HiveCase& c, const std::string& kind)
{
    // With exit code 2 there is no report to read, and parsing the output would throw and hide the
    // reason given in stderr.
    ASSERT_NE(run.code, 2) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    std::vector<std::string> plans;
    for (const auto& plan : report["plans"]) {
        plans.push_back(plan["locale"].get<std::string>() + "/" + plan["localeFrom"].get<std::string>() + "/" +
                        plan["section"].get<std::string>());
    }
    EXPECT_EQ(plans, c.plans) << kind;
    std::vector<std::string> codes;
    for (const auto& finding : report["diagnostics"]) {
        const std::string code = finding["code"];
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (code.rfind("QC4", 0) == 0) codes.push_back(code);
    }
    EXPECT_EQ(codes, c.codes) << kind;
    const auto& step = report["plans"][0]["steps"][0];
    EXPECT_EQ((step["found"] == true ? "found " : "NOT FOUND ") + step["program"].get<std::string>(), c.firstStep) << kind;
    EXPECT_EQ(report["image"]["kind"], kind);
}

class Hives : public ::testing::TestWithParam<HiveCase> {};

// The folder's run and the WIM's run are held to the same row; only the reported image kind may
// differ.
TEST_P(Hives, DecideThePlanOfAFolderImageAndOfTheSameImageInAWim)
{
    const HiveCase& c = GetParam();
    TempFolder root("root");
    LayOut(root, c);
    std::vector<std::string> arguments = {"--format", "json", "jobs", "--image", root.Path()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ExpectPlans(RunTool(arguments), c, "folder");

    TempFolder wims("wims");
    ASSERT_TRUE(CaptureWim(root.Path(), wims.At("install.wim"), "Recovery"));
    // Index 4 is the value after --image. The row's options were appended behind it, so its place
    // does not depend on the row; a new argument before it would shift it.
    arguments[4] = wims.At("install.wim") + ":1";
    ExpectPlans(RunTool(arguments), c, "wim");
}

INSTANTIATE_TABLE(Rows, Hives, HiveCases());

TEST(HiveFixture, IsAHiveThatASecondReaderReadsAlike)
{
    TempFolder folder;
    ASSERT_TRUE(WriteHive(folder.At("DEFAULT"), folder.Path(),
                          {Text(International, "Locale", "00000407"), Text("Control Panel\\Desktop", "Wallpaper", "x")}));
    bool ok = false;
    EXPECT_EQ(ReadWithLibregf(folder.At("DEFAULT"), International, "Locale", ok), "00000407");
    EXPECT_TRUE(ok) << "python3-libregf could not read the hive";
    // The empty hive itself, as the helper writes it.
    folder.Write("empty", EmptyHive());
    // An absent value also reads as "", so the text alone would not show that the hive was
    // readable; `ok` tells the two apart.
    EXPECT_EQ(ReadWithLibregf(folder.At("empty"), International, "Locale", ok), "");
    EXPECT_TRUE(ok) << "python3-libregf could not read the empty hive";
}

TEST(Wim, ProgramsAreFoundInsideItAndTheTextSaysWhereTheLocaleCameFrom)
{
    TempFolder root("root");
    // Only the four hive fields matter here, because LayOut reads nothing else of the row.
    HiveCase c;
    c.defaultKind = HiveBytes::Written;
    c.defaultValues = {Text(International, "Locale", "00000407")};
    c.systemKind = HiveBytes::Written;
    c.systemValues = SystemWithPath("%SystemDrive%\\Tools");
    LayOut(root, c);
    TempFolder wims("wims");
    ASSERT_TRUE(CaptureWim(root.Path(), wims.At("install.wim"), "Recovery"));
    // No selector follows the file's name: a WIM with a single image needs none, and the paths in
    // the output still carry ":1".
    const ToolRun run = RunTool({"jobs", "--image", wims.At("install.wim")});
    EXPECT_EQ(run.code, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("Plan for locale 00000407 (from the image's default-user hive): the jobs of [GERPath]"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("runs C:\\Tools\\helper.exe"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("PATH: the image's own, from its SYSTEM hive (ControlSet001): C:\\Tools"), std::string::npos)
        << run.out;
    // Findings inside the WIM name the file in it.
    EXPECT_NE(run.out.find(wims.At("install.wim") + ":1/sysprep"), std::string::npos) << run.out;
    const ToolRun json = RunTool({"--format", "json", "jobs", "--image", wims.At("install.wim")});
    const nlohmann::json image = nlohmann::json::parse(json.out)["image"];
    EXPECT_EQ(image["index"], 1);
    EXPECT_EQ(image["name"], "Recovery");
    // The order counts too: the default user's hive comes before the SYSTEM hive.
    EXPECT_EQ(image["hivesRead"], nlohmann::json({DefaultHive, SystemHive}));
}

struct WimInputCase : TableRow {
    const char* selector;  // after the file's name
    int code;
    const char* says;  // a part of stderr, or of stdout when the code is not 2
};

// Indexes start at 1, so ":0" is refused like ":3". The last two rows tell the images apart by
// their plans: only the second has a hive with the German locale, while the first has no hives and
// so gets a plan for every locale, [ENGPath] among them.
const WimInputCase WimInputCases[] = {
    {"SeveralImagesNeedAChoice", "", 2, "holds 2 images (1 (First), 2 (Second))"},
    {"AnIndexThatIsNotThere", ":3", 2, "no image 3; the file holds 2 images"},
    {"IndexZeroIsNoImage", ":0", 2, "no image 0"},
    {"ANameThatIsNotThere", ":Third", 2, "no image Third"},
    {"TheImageByName", ":Second", 1, "[GERPath]"},
    {"TheImageByIndex", ":1", 1, "[ENGPath]"},
};

class WimInput : public ::testing::TestWithParam<WimInputCase> {};

TEST_P(WimInput, ChoosesTheImageOrSaysWhichThereAre)
{
    TempFolder first("first");
    TempFolder second("second");
    for (TempFolder* root : {&first, &second}) {
        root->Write("sysprep\\path.ini", JobList);
        root->Write("sysprep\\apps\\setup.exe", "MZ");
    }
    TempFolder scratch("scratch");
    second.MakeFolder("Windows\\System32\\config");
    WriteHive(second.At(DefaultHive), scratch.Path(), {Text(International, "Locale", "00000407")});
    TempFolder wims("wims");
    ASSERT_TRUE(CaptureWim(first.Path(), wims.At("two.wim"), "First"));
    // Appending needs the file the first capture made, and the order of the two calls fixes the
    // indexes: First is 1, Second is 2.
    ASSERT_TRUE(CaptureWim(second.Path(), wims.At("two.wim"), "Second", true));
    const ToolRun run = RunTool({"jobs", "--image", wims.At("two.wim") + GetParam().selector});
    EXPECT_EQ(run.code, GetParam().code) << run.err;
    EXPECT_NE((run.code == 2 ? run.err : run.out).find(GetParam().says), std::string::npos) << run.err << run.out;
    // A refused choice must leave stdout empty, so that a reader of the output does not take a
    // message for a plan.
    if (run.code == 2) {
        EXPECT_TRUE(run.out.empty());
    }
}

INSTANTIATE_TABLE(Rows, WimInput, WimInputCases);

TEST(Wim, ThatIsDamagedOrNoWimIsExitTwoWithWimlibsReason)
{
    TempFolder root("root");
    root.Write("sysprep\\path.ini", JobList);
    root.Write("sysprep\\big.bin", std::string(200000, 'x'));
    TempFolder wims("wims");
    ASSERT_TRUE(CaptureWim(root.Path(), wims.At("good.wim"), "Good"));
    std::string bytes;
    {
        // Binary mode keeps every byte as it is, since the cut files below are taken by byte
        // count.
        std::ifstream in(wims.At("good.wim"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    wims.Write("truncated.wim", bytes.substr(0, bytes.size() / 2));
    wims.Write("header-only.wim", bytes.substr(0, 300));
    wims.Write("text.wim", "[Path]\r\nNum=1\r\n");
    // A split WIM: its first part, of a WIM whose data (3 MiB that do not compress) is cut in parts
    // of 1 MiB.
    std::string noise;
    // A fixed start gives the same noise on each run. The product wraps at 32 bits, which is well
    // defined for unsigned numbers, and the top byte is used because the low bits of such a
    // generator repeat after short periods; the first byte is 0xD3.
    std::uint32_t state = 12345;
    for (int i = 0; i < (3 << 20); ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    // Added only after good.wim was captured, so the cut files come from the small WIM and only
    // large.wim carries the noise.
    root.Write("sysprep\\noise.bin", noise);
    ASSERT_TRUE(CaptureWim(root.Path(), wims.At("large.wim"), "Large"));
    // The last argument is the part size in MiB. The quotes keep a path with blanks together in
    // the shell, and a result other than 0, as when wimsplit is not installed, stops the test
    // here.
    ASSERT_EQ(std::system(("wimsplit '" + wims.At("large.wim") + "' '" + wims.At("part.swm") + "' 1 >/dev/null").c_str()), 0);
    // Each file fails in its own way, but all must end alike: exit code 2, the file named in
    // stderr, and nothing on stdout.
    for (const char* name : {"truncated.wim", "header-only.wim", "text.wim", "part.swm"}) {
        const ToolRun run = RunTool({"jobs", "--image", wims.At(name)});
        EXPECT_EQ(run.code, 2) << name << ": " << run.out;
        EXPECT_NE(run.err.find(wims.At(name)), std::string::npos) << name << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << name;
    }
}

}  // namespace
