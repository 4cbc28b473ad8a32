/*
 * Extracts the COM digits from a port text; the match is case-sensitive, and "COMX" without digits
 * gives empty.
 */
#include "sensorlink/PortNames.h"

std::string ComNumberFromName(std::string_view name) {
    if (const auto bracket = name.find('['); bracket != std::string_view::npos)
        name.remove_prefix(bracket + 1);
    if (name.substr(0, 3) != "COM") return {};
    name.remove_prefix(3);
    const auto end = name.find_first_not_of("0123456789");
    return std::string(name.substr(0, end));
}
