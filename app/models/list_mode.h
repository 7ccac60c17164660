#pragma once

namespace zn {

// How the library column lists notes; remembered per navigation dimension.
enum class ListMode { flat, dateTree, tagTree, calendar, titles, agenda, cardGrid };

} // namespace zn
