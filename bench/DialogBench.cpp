// Building a dialog: its window, its controls and their first arrangement, for a form of n rows of
// a label, a field and a list in a frame (the program's largest pane holds some 150 controls). The
// arrangement is solved once for the whole form, so the time grows with the square of the controls
// at most, not with their cube.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/ui/DialogWnd.h"

namespace {

class FormDialog : public CDialog {
public:
    explicit FormDialog(int rows) : CDialog("Form", 320, 16 * rows + 40), m_rows(rows) {}

protected:
    std::vector<DlgControl> Layout() const override {
        using C = DlgControl;
        std::vector<DlgControl> controls;
        controls.push_back({C::GroupBox, 0xFFFF, "Settings", 2, 2, 300, 16 * m_rows + 12});
        for (int row = 0; row < m_rows; ++row) {
            const int y = 12 + 16 * row;
            const UINT id = static_cast<UINT>(1000 + 3 * row);
            controls.push_back({C::Static, id, "Setting number " + std::to_string(row), 8, y + 2, 90, 10});
            controls.push_back({C::Edit, id + 1, "", 100, y, 80, 14});
            controls.push_back(
                {C::DropList, id + 2, "", 186, y, 100, 14, false, {"first", "second", "third"}});
        }
        controls.push_back({C::DefPushButton, IDOK, "OK", 200, 16 * m_rows + 20, 50, 14});
        controls.push_back({C::PushButton, IDCANCEL, "Cancel", 256, 16 * m_rows + 20, 50, 14});
        return controls;
    }

private:
    int m_rows;
};

void BM_BuildDialog(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FormDialog dialog(rows);
        dialog.CreateDlg(nullptr, false, true);
        dialog.DestroyWindow();
    }
    state.counters["controls"] = 3 * rows + 3;
}

}  // namespace

BENCHMARK(BM_BuildDialog)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
