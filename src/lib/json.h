// The JSON types of the host. Replies keep insertion order, because result objects have a fixed key order.
#pragma once

#include <nlohmann/json.hpp>

namespace rv {
using Json = nlohmann::ordered_json;
}
