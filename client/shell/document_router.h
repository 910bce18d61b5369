// OpenDocumentByKind: every document opens through here, given its kind (a klb row) and, for an
// existing document, its ID. The kind's key chooses the editor: the income and expense voucher, the
// receipt and payment voucher, the transfer, the manufacturer settlement, the work-order editor (one
// at a time, a tab or modal by the workstation's choice) or the goods document window. An operator
// without the right to the kind's documents (for work orders: to edit one, or to add one when new) is
// refused with the rights message and nothing opens.
#pragma once

#include <string>

namespace vz {

namespace ui {
class Window;
}

void OpenDocumentByKind(const std::string& kind_id, const std::string& document_id, int install);
// The open work-order editor, or nullptr.
ui::Window* OpenWorkOrderEditor();

}  // namespace vz
