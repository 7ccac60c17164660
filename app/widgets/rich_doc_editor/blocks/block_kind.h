#pragma once

namespace zn {

class DocumentNode;

// Whether a changed node is still shown by the same kind of component: same class, block
// type, program mark and rule form. When not, the view makes its component anew.
bool sameBlockKind(const DocumentNode& shown, const DocumentNode& now);

} // namespace zn
