// The main menu as the user opens it, in every language: each drop-down and sub-menu, a picture
// beside every command that has one, and shortcut texts in the words of the language; the digital
// views named as the texts name them in the menu and in the navigation tree.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "app/FrameMenu.h"
#include "app/FrameNavigation.h"
#include "app/MenuCommands.h"
#include "controls/menu/ImageMenu.h"
#include "tests/program/ProgramFixture.h"

namespace {

using programtest::kLongWaitMs;
using programtest::ProgramE2E;
using testsupport::PumpFor;
using testsupport::PumpUntil;

// Pixels of the picture cell at the item's left end that differ from the cell's own colour.
int PicturePixels(const QImage& popup, const QRect& item) {
    const QRect picture(item.left() + 3, item.top() + (item.height() - CImageMenu::kImageSize) / 2,
                        CImageMenu::kImageSize + 2, CImageMenu::kImageSize);
    const QRgb cell = popup.pixel(item.left() + 2, item.top() + 2);
    int differ = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x) differ += popup.pixel(x, y) != cell;
    return differ;
}

class MainMenuE2E : public ProgramE2E {
protected:
    // Opens a drop-down and its sub-menus as the user does and looks at every item.
    void LookAt(QMenu* popup, CImageMenu& menu, const std::string& where) {
        ASSERT_TRUE(PumpUntil([&] { return popup->isVisible(); })) << where;
        PumpFor(0);
        const QImage shown = popup->grab().toImage();
        for (QAction* action : popup->actions()) {
            const int position = action->property("trqkPos").toInt();
            ASSERT_LT(static_cast<std::size_t>(position), menu.Records().size()) << where;
            const CImageMenuData& record = *menu.Records()[static_cast<std::size_t>(position)];
            if (record.m_flags & MF_SEPARATOR) continue;
            const std::string item = where + " > " + record.Text();
            if (QMenu* sub = action->menu()) {
                auto* subMenu = dynamic_cast<CImageMenu*>(menu.GetSubMenu(position));
                ASSERT_NE(subMenu, nullptr) << item;
                popup->setActiveAction(action);
                LookAt(sub, *subMenu, item);
                continue;
            }
            if (const auto tab = record.Text().find('\t'); tab != std::string::npos) {
                EXPECT_EQ(record.Text().substr(tab + 1, 5), m_shortcutKey) << item;
            }
            const auto id = static_cast<UINT>(record.m_id);
            m_texts[id] = record.Text();
            const bool pictured = std::any_of(menucmd::kMenuImages.begin(), menucmd::kMenuImages.end(),
                                              [&](const menucmd::MenuImage& m) { return m.id == id; });
            if (!pictured) continue;
            m_pictured.insert(id);
            // A ticked item without its picture shows the tick there instead.
            if (!action->isChecked()) {
                EXPECT_GE(PicturePixels(shown, popup->actionGeometry(action)), 16) << item << ": no picture";
            }
        }
    }

    std::string m_shortcutKey;
    std::set<UINT> m_pictured;
    std::map<UINT, std::string> m_texts;
};

TEST_F(MainMenuE2E, EveryItemShowsItsPictureAndTheShortcutTextsOfTheLanguage) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    auto* window = qobject_cast<QMainWindow*>(Frame().GetWidget());
    ASSERT_NE(window, nullptr);
    QMenuBar* bar = window->menuBar();
    CImageMenu& menu = Frame().MainMenu()->Menu();
    CNavigationTree& tree = Frame().Navigation().Tree();

    for (const int language : {0, 1000, 2000}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Frame().ChangeLanguage(language));
        // The French texts name the keys as the German ones do.
        m_shortcutKey = language == 1000 ? "Ctrl+" : "Strg+";
        m_pictured.clear();
        for (QAction* title : bar->actions()) {
            QMenu* popup = title->menu();
            if (!popup) continue;
            auto* dropDown = dynamic_cast<CImageMenu*>(menu.GetSubMenu(title->property("trqkPos").toInt()));
            ASSERT_NE(dropDown, nullptr) << title->text().toStdString();
            bar->setActiveAction(title);
            LookAt(popup, *dropDown, title->text().toStdString());
            while (QWidget* open = QApplication::activePopupWidget()) open->close();
            PumpFor(0);
        }
        // Every command the menu offers with a picture was seen (diagnostic mode is not offered).
        EXPECT_EQ(m_pictured.size(), menucmd::kMenuImages.size() - 1);
        EXPECT_FALSE(m_pictured.contains(menucmd::ID_MODE_DIAGNOSTIC));

        // The digital views: the menu names them after the sensors, the navigation tree after the
        // channels of the one sensor in use, each place with its own text.
        const std::string sensor = plat::LoadStringOrEmpty(static_cast<UINT>(5111 + language));
        const std::string channel = plat::LoadStringOrEmpty(static_cast<UINT>(5322 + language));
        EXPECT_EQ(m_texts[menucmd::ID_VIEW_DIGITAL_FIRST], sensor + " 1");
        EXPECT_EQ(m_texts[menucmd::ID_VIEW_DIGITAL_FIRST + 1], sensor + " 2");
        EXPECT_EQ(tree.Control().GetItemText(tree.Item(16)), channel + " A");
        EXPECT_EQ(tree.Control().GetItemText(tree.Item(17)), channel + " B");
    }
    program.Exit();
}

// The navigation tree marks the pane shown: one switched to through the menu, and, after a click on
// another item that the frame does not take (a second switch within moments of the last), still
// the pane shown rather than the item clicked.
TEST_F(MainMenuE2E, TheTreeMarksThePaneShown) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    CNavigationTree& tree = Frame().Navigation().Tree();
    constexpr int kConnectionItem = 7, kInformationItem = 8;
    constexpr DWORD_PTR kInformationText = 5022;
    ASSERT_TRUE(PumpUntil([&] {
        Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_SENSOR_CONNECTION, 0);
        return Frame().GetPaneId() == 133;
    }));
    EXPECT_EQ(tree.Control().GetSelectedItem(), tree.Item(kConnectionItem));

    // Pressed, the item is marked at once; released, its command runs, and the frame refuses it.
    tree.Control().SelectItem(tree.Item(kInformationItem));
    tree.OnNavTreeNotify("", "", kInformationText);
    EXPECT_EQ(Frame().GetPaneId(), 133);
    EXPECT_EQ(tree.Control().GetSelectedItem(), tree.Item(kConnectionItem));
    program.Exit();
}

}  // namespace
