// libFuzzer target of quenmar-check's image readers: one input is read as a default-user hive, as
// a SYSTEM hive, written over the cells of the empty hive that the tests start from and read
// again, and read as a WIM file (from a file in memory), whose job list is taken out when it has
// one. Any crash, hang or sanitizer report fails; so does a reader that says it found a value
// without one.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "HostFiles.h"
#include "ImageFixture.h"
#include "ImageHives.h"
#include "WimImage.h"

namespace {

void ReadAsHives(const std::string& bytes)
{
    const Check::HiveLocale locale = Check::ReadLocale(bytes, 1252);
    if (locale.found && !locale.opened) std::abort();
    const Check::HivePath path = Check::ReadSystemPath(bytes, "C:\\Windows", 1252);
    if (path.found && (!path.opened || path.controlSet.empty())) std::abort();
}

void ReadAsWim(const std::string& bytes)
{
    const int memory = ::memfd_create("image-fuzz", MFD_CLOEXEC);
    if (memory < 0) return;
    if (::write(memory, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
        const std::string name = "/proc/self/fd/" + std::to_string(memory);
        try {
            Check::WimImageInfo info;
            const std::shared_ptr<Check::ImageTree> tree = Check::OpenWimImage(name + ":1", info);
            const Check::HostEntry jobList = tree->Resolve("sysprep\\path.ini");
            if (jobList.kind == Check::HostKind::File) tree->Read(jobList, 1u << 20);
        } catch (const Check::UnreadableInput&) {
        }
    }
    ::close(memory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAsHives(bytes);
    // The bytes over the root key's cell and what follows it in the one bin.
    std::string hive = EmptyHive();
    constexpr std::size_t Cells = 4096 + 0x20;
    hive.replace(Cells, std::min(bytes.size(), hive.size() - Cells), bytes.substr(0, hive.size() - Cells));
    ReadAsHives(hive);
    ReadAsWim(bytes);
    return 0;
}
