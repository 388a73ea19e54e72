#pragma once
// How assistive technology sees a captioned picker: named by its caption ("证件规格"), its
// current entry as its value, and a Press / ShowMenu action that opens its list. Qt's own
// combo box interface names a picker by its current entry on Linux, so a screen reader or UI
// automation looking for "证件规格" would not find it. UI thread only.
class QComboBox;

namespace quorvel {

// Makes `picker` one of them; call before anything asks for its accessible interface.
void markCaptionedPicker(QComboBox* picker);

}  // namespace quorvel
