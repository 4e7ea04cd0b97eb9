// Checks of a job's expected run time: how it reads as a number and the 32-bit limit it gives.
#include "TimeChecks.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "FindingSink.h"
#include "ProgramFacts.h"

namespace Check {

namespace {

// The 32-bit wait limit of a job, as the program computes it. None for no limit.
std::optional<std::uint32_t> LimitMs(std::int32_t seconds)
{
    const std::uint32_t limit = Facts::JobWaitLimitForTime(seconds);
    // Win32 takes INFINITE, the largest 32-bit value, as a wait without end, so a computed limit
    // that lands on it counts as none.
    if (limit == Win::INFINITE) return std::nullopt;
    return limit;
}

// Whole seconds go without a fraction, others get three digits: 2000 gives "2 s" and 1050 gives
// "1.050 s", where the zero padding keeps the 50 ms from reading as half a second.
std::string Seconds(std::uint32_t ms)
{
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03u", ms % 1000);
        text += fraction;
    }
    return text + " s";
}

// The digits of a value as written, for a number too large for 32 bits: true when it names
// more than fits.
bool NeedsMoreThan32Bits(const std::string& value, long double& asWritten)
{
    std::size_t at = 0;
    while (at < value.size() && static_cast<unsigned char>(value[at]) <= ' ') ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
    long double number = 0;
    // Summed in floating point, so that a long run of digits grows instead of wrapping. The scan
    // ends at the first other character, and no digits at all give 0, which fits.
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) number = number * 10 + (value[at] - '0');
    asWritten = negative ? -number : number;
    return asWritten > 2147483647.0L || asWritten < -2147483648.0L;
}

}  // namespace

// QC110, on how the value is written, can stand beside either of the others. QC111 returns before
// QC112 is reached, so a wait without limit is reported under one of them, not both.
void CheckTime(const JobEntry& job, std::vector<Finding>& findings)
{
    FindingSink sink(findings, job.file.name);
    const std::string& name = job.SectionName();
    const std::string key = job.Key(Facts::TimeKey);
    const std::optional<Sim::Ini::Line> line = job.KeyLine(Facts::TimeKey);
    const std::int32_t seconds = ReadNumber(job.file, name, key, 0);
    const int at = job.LineOf(Facts::TimeKey);
    const std::string asRead = ReadWholeValue(job.file, name, key);
    if (line.has_value() && !asRead.empty() && !IsPlainNumber(BeforeComment(asRead))) {
        sink.Add(Code::QC110, at,
            key + "=" + std::string(line->value) + " is not a plain number: Quenmar reads it as " + std::to_string(seconds) +
                (seconds == 0 ? ", which means no limit" : " s"),
            "write the time in seconds, digits only: " + key + "=300");
    }
    long double asWritten = 0;
    const std::optional<std::uint32_t> limit = LimitMs(seconds);
    const bool wide = NeedsMoreThan32Bits(asRead, asWritten);
    // Worked out in long double, where the product cannot wrap: 5000000 s gives 5000000000 ms and
    // the margin, above the 4294967295 that 32 bits hold, so no limit can equal it and QC111
    // follows.
    const long double intended = static_cast<long double>(seconds) * 1000 + Facts::JobWaitMarginMs;
    // A time of 0 is left to QC112, but digits too large for 32 bits are reported whatever number
    // they were read as, even 0.
    if (seconds != 0 || wide) {
        if (wide || seconds < 0 || !limit || static_cast<long double>(*limit) != intended) {
            sink.Add(Code::QC111, at,
                key + "=" + (line.has_value() ? std::string(line->value) : std::string()) +
                    " does not fit the 32-bit limit: the wait of job " + std::to_string(job.number) + " is " +
                    (limit ? "at most " + Seconds(*limit) : std::string("without limit")),
                "write a time of at most " + std::to_string(LargestExactTime) + " seconds (" +
                    std::to_string(LargestExactTime / 86400) + " days), or 0 for no limit");
            return;
        }
    }
    // A job that gets here without a limit had its time read as 0: any other time without one has
    // returned above.
    if (!limit && !job.Misspelt(Facts::TimeKey)) {  // else QC126 says it at the misspelt key
        sink.Add(Code::QC112, at,
            "job " + std::to_string(job.number) + " has " + (!line.has_value() ? "no " + key : key + "=" + std::string(line->value)) +
                ": its wait has no limit, so a job that never ends stops the whole run",
            "give the job's run time in seconds; Quenmar waits that plus " + std::to_string(WaitMarginSeconds) + " s");
    }
}

}  // namespace Check
