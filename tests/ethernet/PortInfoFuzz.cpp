// Fuzz target for what the address command gives and what configures it: the "Service 1" line of
// any output, and any configured command text. The address found is digits and dots from the text;
// the command's words are the text's words, with the port number last.
#include <string>
#include <string_view>

#include "ethernet/UtilitiesETH.h"
#include "tests/support/FuzzTarget.h"

namespace port_info_fuzz {

using fuzzsupport::Require;

TRQK_FUZZ_TARGET(port_info) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string address = CUtilitiesETH::AddressFromPortInfo(text);
    Require(address.size() <= text.size());
    Require(address.find_first_not_of("0123456789.") == std::string::npos);
    const auto argv = CUtilitiesETH::AddressCommand(std::string(text), "5");
    if (!argv.empty()) Require(argv.back() == "5");
    for (const std::string& word : argv)
        Require(!word.empty() && word.find_first_of(" \t\n") == std::string::npos);
    return 0;
}

}  // namespace port_info_fuzz
