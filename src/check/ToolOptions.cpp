// quenmar-check's command line, built with CLI11: the commands and their options, the order of the
// arguments, the help.
#include "ToolOptions.h"

#include <cctype>
#include <filesystem>
#include <sstream>

#include <CLI/CLI.hpp>

#include "Codes.h"
#include "HostFiles.h"
#include "Report.h"
#include "TagChecks.h"

namespace Check {

namespace {

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The options that both commands take: how the report is written and what decides the exit code.
void AddReportOptions(CLI::App& command, Options& options)
{
    command.add_option("--format", options.format, "the report's form: text (the default), msbuild, json or sarif")
        ->check(CLI::IsMember({"text", "msbuild", "json", "sarif"}))
        ->type_name("FORMAT");
    command.add_option("--exclude", options.excludes, "codes to leave out, in any case: QC112,qc119")
        ->type_name("CODE,...")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->check([](const std::string& code) {
            return FindCode(Upper(code)) != nullptr ? std::string() : "no check has the code " + code;
        });
    command.add_option("--codepage", options.codePage,
                       "the image's ANSI code page, in which its job list and disc-set file are written; default "
                       "1252")
        ->type_name("N")
        ->check([](const std::string& value) {
            unsigned number = 0;
            const bool digits = !value.empty() && value.size() <= 5 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            if (digits) number = static_cast<unsigned>(std::stoul(value));
            return digits && IsKnownCodePage(number)
                       ? std::string()
                       : "no ANSI code page " + value + " is known; known: " + KnownCodePages();
        });
    command.add_flag("--warnings-as-errors", options.warningsAsErrors, "exit with 1 on a warning too");
    command.add_option("--timeline", options.timeline,
                       "also draw the plan as a timeline, a self-contained SVG picture, into this file")
        ->type_name("FILE.svg");
}

bool TakesValue(const CLI::Option* option) { return option != nullptr && option->get_expected_max() > 0; }

// The name an option is looked up by: "--format", or "DIR" for a positional one.
std::string Key(const CLI::Option* option) { return option->nonpositional() ? option->get_name() : option->get_name(true); }

// An option's name as the help shows it: "--format FORMAT", "DISC...".
std::string Label(const CLI::Option* option)
{
    if (!option->nonpositional()) return option->get_name(true) + (option->get_items_expected_max() > 1 ? "..." : "");
    // The type name without what a check of the value adds to it (":{text,msbuild,...}").
    const std::string value = option->get_type_name().substr(0, option->get_type_name().find(':'));
    return option->get_name() + (TakesValue(option) ? " " + value : std::string());
}

// The arguments with the command first: options may stand before it ("--format json jobs DIR"),
// and each command then parses its own options. The value of an option is never taken for the
// command ("--image jobs jobs").
std::vector<std::string> CommandFirst(const std::vector<std::string>& arguments, const std::vector<CLI::App*>& commands)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") break;
        if (argument.size() > 1 && argument[0] == '-') {
            if (argument.find('=') != std::string::npos) continue;
            for (const CLI::App* command : commands) {
                if (TakesValue(command->get_option_no_throw(argument))) {
                    ++i;
                    break;
                }
            }
            continue;
        }
        for (const CLI::App* command : commands) {
            if (command->get_name() != argument) continue;
            std::vector<std::string> ordered = {argument};
            ordered.insert(ordered.end(), arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(i));
            ordered.insert(ordered.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            return ordered;
        }
        break;  // a first argument that is no command: the parser says so
    }
    return arguments;
}

// Why an option given does not apply to the command given ("--locale does not apply to discs"),
// or nothing. Arguments as CommandFirst ordered them.
std::string NotApplying(const std::vector<std::string>& arguments, const std::vector<CLI::App*>& commands)
{
    if (arguments.empty()) return std::string();
    const CLI::App* given = nullptr;
    for (const CLI::App* command : commands) {
        if (command->get_name() == arguments[0]) given = command;
    }
    if (given == nullptr) return std::string();
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--") break;
        if (arguments[i].size() < 2 || arguments[i][0] != '-') continue;
        const std::string name = arguments[i].substr(0, arguments[i].find('='));
        const CLI::Option* own = given->get_option_no_throw(name);
        if (own != nullptr) {
            if (TakesValue(own) && arguments[i].find('=') == std::string::npos) ++i;
            continue;
        }
        for (const CLI::App* other : commands) {
            if (other != given && other->get_option_no_throw(name) != nullptr) {
                return name + " does not apply to " + given->get_name() + ": it is an option of " + other->get_name();
            }
        }
    }
    return std::string();
}

// One entry of the help: the label, and the text beside it (or under it, when the label is
// long), wrapped at 79 columns.
void WriteEntry(std::ostream& out, std::size_t indent, const std::string& label, const std::string& text)
{
    constexpr std::size_t column = 26;
    constexpr std::size_t width = 79;
    std::string line = std::string(indent, ' ') + label;
    if (line.size() + 2 > column) {
        out << line << "\n";
        line.clear();
    }
    line.resize(column, ' ');
    std::istringstream words(text);
    std::string word;
    bool first = true;
    while (words >> word) {
        if (!first && line.size() + 1 + word.size() > width) {
            out << line << "\n";
            line = std::string(column, ' ');
            first = true;
        }
        if (!first) line += ' ';
        line += word;
        first = false;
    }
    out << line << "\n";
}

// The help: the commands with their own options, the options of both, the exit codes, two
// examples and where every check is described. Taken from the options as the commands define them.
void WriteHelp(const ToolStyle& style, const CLI::App& app, const std::vector<CLI::App*>& commands, std::ostream& out)
{
    const std::string name = style.name;
    out << "Usage: " << name << " jobs [DIR | --image ROOT] [OPTIONS]\n"
        << "       " << name << " discs DISC1 [DISC2 ...] [OPTIONS]\n"
        << "       " << name << " --help | --version\n\n"
        << app.get_description() << "\nOptions may stand before or after the command.\n";
    // The same option in every command: of the same name and meaning (discs' --image is not jobs').
    const auto inEveryCommand = [&](const CLI::Option* option) {
        return std::all_of(commands.begin(), commands.end(), [&](const CLI::App* command) {
            const CLI::Option* own = command->get_option_no_throw(Key(option));
            return own != nullptr && own->get_description() == option->get_description();
        });
    };
    out << "\nCommands and their own options:\n";
    for (const CLI::App* command : commands) {
        WriteEntry(out, 2, command->get_name(), command->get_description());
        for (const CLI::Option* option : command->get_options()) {
            if (!inEveryCommand(option)) WriteEntry(out, 4, Label(option), option->get_description());
        }
    }
    out << "\nOptions of every command:\n";
    for (const CLI::Option* option : commands.front()->get_options()) {
        if (inEveryCommand(option)) WriteEntry(out, 2, Label(option), option->get_description());
    }
    WriteEntry(out, 2, style.windows ? "-h, --help, /?" : "-h, --help", "this help");
    WriteEntry(out, 2, "--version", "the version, which the release packages carry");
    out << "\nExit codes:\n";
    WriteEntry(out, 2, "0", "no error found");
    WriteEntry(out, 2, "1", "an error found (or a warning, with --warnings-as-errors)");
    WriteEntry(out, 2, "2", "wrong usage, or an input that cannot be read: the reason goes to the error output "
                            "and nothing to the output");
    WriteEntry(out, 2, "3", "a fault of the tool itself: \"internal error: ...\" goes to the error output and "
                            "nothing to the output");
    out << "\nExamples:\n";
    if (style.windows) {
        out << "  " << name << " jobs C:\\images\\recovery\\sysprep\n"
            << "  " << name << " jobs --image E:\\ --format sarif > quenmar-check.sarif\n";
    } else {
        out << "  " << name << " jobs images/recovery/sysprep\n"
            << "  " << name << " jobs --image /mnt/recovery --format sarif > quenmar-check.sarif\n";
    }
    out << "\nEvery check, with its code, an example and the fix, and the disable comments that silence one:\n";
    if (style.windows) {
        out << "checks.md beside " << name << " in the release zip (docs/checks.md in the sources).\n";
    } else {
        out << "docs/checks.md, installed as /usr/share/doc/quenmar-check/checks.md; also man quenmar-check.\n";
    }
}

// A Locale value as the registry holds it: a locale key, or 8 hex digits whose last four are one.
bool IsLocaleValue(const std::string& text)
{
    if (text.size() == 4) return IsLocaleKey(text);
    return text.size() == 8 && IsLocaleKey(text.substr(0, 4)) && IsLocaleKey(text.substr(4));
}

}  // namespace

ParsedArguments ParseArguments(const ToolStyle& style, int argc, const char* const* argv, std::ostream& out,
                               std::ostream& err)
{
    ParsedArguments parsed;
    Options& options = parsed.options;
    CLI::App app{"Finds the mistakes in a Quenmar job list or recovery disc set, and shows what Quenmar will do with "
                 "it.",
                 style.name};
    // "/sysprep" is a folder (root-relative on Windows), never an option; the help is taken below.
    app.allow_windows_style_options(false);
    app.set_help_flag();

    CLI::App* jobs = app.add_subcommand("jobs", "check a sysprep folder's " + JobListName() + " (" + JobListFolder() + ")");
    jobs->add_option("DIR", options.folder, "the sysprep folder, which stands for " + JobListFolder() +
                                                "; default: the current folder");
    jobs->add_option("--image", options.image,
                     "an offline image's C:\\ root instead of DIR: " +
                         Shown(style, "ROOT/" + WithSlashes(HostImage::SysprepBelowRoot()) + "/" + JobListName()) +
                         " is checked and programs on C: are looked up below ROOT")
        ->type_name("ROOT")
        ->excludes(jobs->get_option("DIR"));
    jobs->add_option("--locale", options.locales,
                     "a Locale value to plan for, 4 or 8 hex digits (repeatable); default: every locale key of [" +
                         std::string(Facts::TagSection) + "] and one without a tag")
        ->type_name("HHHH")
        ->allow_extra_args(false)
        ->check([](const std::string& value) {
            return IsLocaleValue(value) ? std::string() : "a locale is 4 or 8 hex digits: " + value;
        });
    CLI::App* discs = app.add_subcommand("discs", "check a recovery disc set");
    discs->add_option("DISC", options.discs,
                      "the discs' root folders, in order; disc 1 holds " + std::string(Facts::DiscSetFile))
        ->required();
    CLI::Option* sysprep = discs->add_option("--sysprep", options.sysprep,
                                             "the sysprep folder whose two registry scripts are checked too")
                               ->type_name("DIR");
    discs->add_option("--image", options.image,
                      "an offline image's C:\\ root, whose sysprep folder's registry scripts are checked too")
        ->type_name("ROOT")
        ->excludes(sysprep);
    for (CLI::App* command : {jobs, discs}) {
        command
            ->add_option("--exe", options.exe,
                         "where Quenmar.exe lies, as a Windows path; the Path.ini beside it chooses the mode that "
                         "the plan shows; default C:\\sysprep\\Quenmar.exe")
            ->type_name("WINDOWS-PATH");
        AddReportOptions(*command, options);
    }
    app.require_subcommand(1);

    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const auto usageError = [&](const std::string& why) {
        err << style.name << ": " << why << "\nRun \"" << style.name << " --help\" for the commands and their options.\n";
        parsed.done = 2;
        return parsed;
    };
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h" || (style.windows && argument == "/?")) {
            WriteHelp(style, app, {jobs, discs}, out);
            parsed.done = 0;
            return parsed;
        }
        if (argument == "--version") {
            out << style.name << " " << ToolVersion() << "\n";
            parsed.done = 0;
            return parsed;
        }
    }
    arguments = CommandFirst(arguments, {jobs, discs});
    if (const std::string misplaced = NotApplying(arguments, {jobs, discs}); !misplaced.empty()) {
        return usageError(misplaced);
    }
    try {
        std::vector<const char*> pointers = {style.name};
        for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
        app.parse(static_cast<int>(pointers.size()), pointers.data());
        options.exeNamed = jobs->count("--exe") > 0 || discs->count("--exe") > 0;
    } catch (const CLI::ParseError& error) {
        return usageError(error.what());
    }
    for (std::string& code : options.excludes) code = Upper(code);
    // A folder the tool chose itself is shown as Windows would show it: absolute.
    if (options.folder.empty()) {
        options.folder = style.windows ? std::filesystem::current_path().u8string() : std::string(".");
    }
    options.jobs = jobs->parsed();
    return parsed;
}

}  // namespace Check
