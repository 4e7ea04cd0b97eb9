// The tests' registry hives: the minimal empty hive they start from, and hivex's writer.
#include "ImageFixture.h"

#include <hivex.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void Put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
void Put16(std::string& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}
std::uint32_t Get32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::string EmptyHive()
{
    constexpr std::size_t Block = 4096;
    std::string bin(Block, '\0');
    bin.replace(0, 4, "hbin");
    Put32(bin, 8, Block);  // the bin's size; its offset (4) is 0
    // The root key's cell ("nk"), right after the bin's 32-byte header.
    const std::string name = "ROOT";
    constexpr std::size_t Key = 0x20;
    const std::size_t keySize = (4 + 0x4C + name.size() + 7) & ~std::size_t{7};
    const std::size_t security = Key + keySize;
    Put32(bin, Key, static_cast<std::uint32_t>(-static_cast<std::int32_t>(keySize)));  // allocated: negative
    bin.replace(Key + 4, 2, "nk");
    Put16(bin, Key + 6, 0x2C);  // the hive's root, not to be deleted, a name in ASCII
    Put32(bin, Key + 32, 0xFFFFFFFF);  // no subkey list
    Put32(bin, Key + 36, 0xFFFFFFFF);  // no volatile subkey list
    Put32(bin, Key + 44, 0xFFFFFFFF);  // no value list
    Put32(bin, Key + 48, static_cast<std::uint32_t>(security));
    Put32(bin, Key + 52, 0xFFFFFFFF);  // no class name
    Put16(bin, Key + 76, static_cast<std::uint16_t>(name.size()));
    bin.replace(Key + 80, name.size(), name);
    // Its security cell ("sk"), a list of one that points at itself, with a self-relative
    // descriptor that grants and denies nothing.
    const std::string descriptor = std::string("\x01\x00\x00\x80", 4) + std::string(16, '\0');
    const std::size_t securitySize = (4 + 0x14 + descriptor.size() + 7) & ~std::size_t{7};
    Put32(bin, security, static_cast<std::uint32_t>(-static_cast<std::int32_t>(securitySize)));
    bin.replace(security + 4, 2, "sk");
    Put32(bin, security + 8, static_cast<std::uint32_t>(security));
    Put32(bin, security + 12, static_cast<std::uint32_t>(security));
    Put32(bin, security + 16, 1);  // one key refers to it
    Put32(bin, security + 20, static_cast<std::uint32_t>(descriptor.size()));
    bin.replace(security + 24, descriptor.size(), descriptor);
    // The rest of the bin is one free cell (a positive size).
    const std::size_t free = security + securitySize;
    Put32(bin, free, static_cast<std::uint32_t>(Block - free));

    std::string base(Block, '\0');
    base.replace(0, 4, "regf");
    Put32(base, 4, 1);  // the two sequence numbers agree: the hive is consistent
    Put32(base, 8, 1);
    Put32(base, 20, 1);  // format 1.3
    Put32(base, 24, 3);
    Put32(base, 32, 1);  // a direct memory load
    Put32(base, 36, Key);
    Put32(base, 40, Block);  // the bins' size
    Put32(base, 44, 1);
    std::uint32_t checksum = 0;
    for (std::size_t at = 0; at < 508; at += 4) checksum ^= Get32(base, at);
    Put32(base, 508, checksum);
    return base + bin;
}


std::string WriteHiveFile(const std::string& path, const std::string& scratch, const std::vector<HiveValueSpec>& values)
{
    const std::string empty = scratch + "/empty.hive";
    {
        std::ofstream out(empty, std::ios::binary);
        out << EmptyHive();
    }
    hive_h* hive = hivex_open(empty.c_str(), HIVEX_OPEN_WRITE);
    if (hive == nullptr) return std::string("hivex does not open the empty hive: ") + std::strerror(errno);
    bool ok = true;
    for (const HiveValueSpec& value : values) {
        hive_node_h node = hivex_root(hive);
        std::stringstream names(value.key);
        for (std::string name; ok && std::getline(names, name, '\\');) {
            hive_node_h child = hivex_node_get_child(hive, node, name.c_str());
            if (child == 0) child = hivex_node_add_child(hive, node, name.c_str());
            ok = child != 0;
            node = child;
        }
        std::string data;
        if (value.type == 1 || value.type == 2) {
            for (char c : value.text) data += std::string{c, '\0'};
            data += std::string(2, '\0');
        } else {
            data.assign(value.data.begin(), value.data.end());
        }
        hive_set_value set{const_cast<char*>(value.name.c_str()), static_cast<hive_type>(value.type), data.size(),
                           data.data()};
        ok = ok && hivex_node_set_value(hive, node, &set, 0) == 0;
    }
    ok = ok && hivex_commit(hive, path.c_str(), 0) == 0;
    const std::string error = ok ? std::string() : "hivex could not write " + path + ": " + std::strerror(errno);
    hivex_close(hive);
    std::remove(empty.c_str());
    return error;
}
