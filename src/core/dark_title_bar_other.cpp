#include "core/dark_title_bar.h"

namespace lapwire::core {

// Window managers on other systems follow the desktop theme; there is nothing to ask for.
std::optional<TitleBarFailure> apply_dark_title_bar_native(std::uintptr_t)
{
    return std::nullopt;
}

}  // namespace lapwire::core
