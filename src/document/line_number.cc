#include "document/line_number.h"

#include <ostream>
#include <type_traits>

namespace velmorax {

// Held, copied and passed as the integer it wraps.
static_assert(std::is_trivially_copyable_v<LineNumber> && sizeof(LineNumber) == 4);

std::ostream& operator<<(std::ostream& out, LineNumber n) { return out << n.value(); }

}  // namespace velmorax
