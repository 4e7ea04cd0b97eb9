// The host's files as the simulated machine's file source: a disc's folder behind a disc, an
// image (or a sysprep folder standing for C:\sysprep) behind drive C:. The dry run's machine
// reads the image through these alone; the checks look through the same HostRun, so a folder is
// listed once and a file read once, whoever asks first.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "FileSource.h"
#include "HostFiles.h"

namespace Check {

// A folder of the host that is a whole volume: a disc, or an image's C:.
class HostFolderSource : public Sim::FileSource {
public:
    explicit HostFolderSource(std::string folder) : folder_(std::move(folder)) {}
    Sim::SourceKind KindAt(const std::string& below) override;
    std::shared_ptr<const std::string> Read(const std::string& below) override;

private:
    std::string folder_;
};

// Drive C: as the image gives it: the whole drive for an image's root, only C:\sysprep for a
// sysprep folder (every other path of C: is not told). What stands at each path asked is kept:
// the dry runs of one check share one source, and each asks for the same programs.
class HostImageSource : public Sim::FileSource {
public:
    explicit HostImageSource(HostImage image) : image_(std::move(image)) {}
    Sim::SourceKind KindAt(const std::string& below) override;
    std::shared_ptr<const std::string> Read(const std::string& below) override;

private:
    HostImage image_;
    std::unordered_map<std::string, Sim::SourceKind> kinds_;  // by the path as asked
};

}  // namespace Check
