// What the work-order statistics windows share on screen: the store chooser, which only an operator
// with the right to all data sees (the others keep their own store), and the store it chooses.
#pragma once

class QComboBox;
class QLabel;

namespace vz {

// Lists the stores with the operator's own chosen, 所有门店 (-1) first, and shows the chooser and its
// label only with the right to all data.
void SetUpStatStoreFilter(QComboBox& stores, QLabel& label);
// The chosen store's ID, -1 for 所有门店 or none; the operator's own store without the right.
long long ChosenStatStore(const QComboBox& stores);

}  // namespace vz
