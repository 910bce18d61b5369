// The region tree offscreen against the built host: the root and the top level, the path a choice
// answers, additions and renames as stored (a new item also when its edit ends unchanged, and before a
// child of it), both refusals of a delete, and an address field of a panel
// that takes the chosen path through the field lookup (and keeps its text when the tree is closed).
#include "client/service/region_tree_window.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/forms/field_layout.h"
#include "client/forms/field_panel.h"
#include "client/service/region_tree_controller.h"
#include "client/service/testing/service_window_test.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/region_and_name_choices.h"
#include "platform/ui/canvas.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::Q;

class RegionTreeWindowTest : public testing_support::ServiceWindowTest {
 protected:
  static void SetUpTestSuite() {
    ServiceWindowTest::SetUpTestSuite();
    // 广东省 > 深圳市 > 南山区, and 北京市 without sub-regions.
    SeedCompanyDatabase({"insert into jcxx (ID, LBBM, MC, I1) values (5301, '2040', '广东省', 0), "
                         "(5302, '2040', '深圳市', 5301), (5303, '2040', '南山区', 5302), "
                         "(5304, '2040', '北京市', 0), (5305, '2041', '别的字典', 0)"});
  }

  static QTreeWidgetItem* Child(QTreeWidgetItem* parent, const char* text) {
    for (int i = 0; i < parent->childCount(); ++i)
      if (parent->child(i)->text(0) == Q(text)) return parent->child(i);
    ADD_FAILURE() << "no item " << text;
    return nullptr;
  }
  static QStringList Children(QTreeWidgetItem* parent) {
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i) texts << parent->child(i)->text(0);
    return texts;
  }
  // Ends the label edit of the current item as the operator does: types the text into the label's
  // editor, which its delegate then commits and closes.
  static void TypeLabel(RegionTreeWindow& window, const char* text) {
    auto* editor = window.Tree().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the label is being edited";
    editor->setText(Q(text));
    QAbstractItemDelegate* delegate = window.Tree().itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
  }
};

TEST_F(RegionTreeWindowTest, TheRootShowsTheTopLevelAndAChosenLeafAnswersItsPathWithoutTheRoot) {
  RegionTreeWindow* window = Open<RegionTreeWindow>();
  QTreeWidgetItem* root = window->Tree().topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), Q("区域地址"));
  EXPECT_EQ(Children(root), QStringList({Q("广东省"), Q("北京市")}));

  QTreeWidgetItem* province = Child(root, "广东省");
  window->Tree().setCurrentItem(province);  // selecting expands
  QTreeWidgetItem* city = Child(province, "深圳市");
  window->Tree().setCurrentItem(city);
  QTreeWidgetItem* district = Child(city, "南山区");
  window->Tree().setCurrentItem(district);
  EXPECT_EQ(district->childCount(), 0) << "the placeholder is gone: no sub-regions";
  // A double-click on a region that holds sub-regions chooses nothing.
  emit window->Tree().itemDoubleClicked(city, 0);
  EXPECT_FALSE(window->IsFinished());
  emit window->Tree().itemDoubleClicked(district, 0);
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(WindowParam(kRegionChoiceParam), "广东省深圳市南山区");
}

TEST_F(RegionTreeWindowTest, AChildOfTheRootIsStoredAtTheTopAndTheRootCannotBeRenamed) {
  RegionTreeWindow* window = Open<RegionTreeWindow>();
  QTreeWidgetItem* root = window->Tree().topLevelItem(0);
  window->Tree().setCurrentItem(root);
  window->Rename();
  EXPECT_EQ(window->Tree().viewport()->findChild<QLineEdit*>(), nullptr) << "修改 on the root does nothing";

  ASSERT_TRUE(ui::TriggerMenuItem(window, Q("右键"), Q("添加下级目录")));
  TypeLabel(*window, "上海市'");
  EXPECT_EQ(Value("select I1 as v from jcxx where LBBM='2040' and MC='上海市\\''"), "0");
  QTreeWidgetItem* added = Child(root, "上海市'");
  ASSERT_NE(added, nullptr);
  const long long id = added->data(0, Qt::UserRole).toLongLong();
  EXPECT_GT(id, 0) << "the new item carries its stored ID";

  window->Tree().setCurrentItem(added);
  window->Rename();
  TypeLabel(*window, "上海");
  EXPECT_EQ(Value("select MC as v from jcxx where ID=" + std::to_string(id)), "上海");
  window->Choose();
  EXPECT_EQ(WindowParam(kRegionChoiceParam), "上海");
}

// Another desk renames or deletes a region while this desk's tree shows it: this desk's rename is
// refused, and the tree then shows what is stored, so that the rename typed again is stored.
TEST_F(RegionTreeWindowTest, ARefusedRenameShowsTheStoredNameSoTheNextRenameIsStored) {
  SeedCompanyDatabase(
      {"insert into jcxx (ID, LBBM, MC, I1) values (5321, '2040', '福建省', 0), "
       "(5322, '2040', '海南省', 0)"});
  RegionTreeWindow* window = Open<RegionTreeWindow>();
  QTreeWidgetItem* root = window->Tree().topLevelItem(0);
  QTreeWidgetItem* fujian = Child(root, "福建省");
  ASSERT_NE(fujian, nullptr);
  window->Tree().setCurrentItem(fujian);
  window->Rename();
  Sql({"update jcxx set MC = '闽' where ID = 5321"});
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kColumnChangedText.data(), kColumnChangedText.size()));
  TypeLabel(*window, "福建");
  EXPECT_EQ(Value("select MC as v from jcxx where ID = 5321"), "闽");
  EXPECT_EQ(fujian->text(0), Q("闽")) << "the stored name shown";
  window->Rename();
  TypeLabel(*window, "八闽");
  EXPECT_EQ(Value("select MC as v from jcxx where ID = 5321"), "八闽");
  EXPECT_EQ(fujian->text(0), Q("八闽"));

  // Deleted meanwhile: refused, and the region leaves the tree.
  QTreeWidgetItem* hainan = Child(root, "海南省");
  ASSERT_NE(hainan, nullptr);
  window->Tree().setCurrentItem(hainan);
  window->Rename();
  Sql({"delete from jcxx where ID = 5322"});
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kRecordDeletedText.data(), kRecordDeletedText.size()));
  TypeLabel(*window, "琼");
  QCoreApplication::processEvents();
  EXPECT_FALSE(Children(root).contains(Q("琼")));
  EXPECT_FALSE(Children(root).contains(Q("海南省")));
  EXPECT_EQ(Value("select count(*) as v from jcxx where ID = 5322 or MC = '琼'"), "0");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(RegionTreeWindowTest, ANewItemIsStoredWhenItsEditEndsUnchangedAndBeforeAChildOfIt) {
  RegionTreeWindow* window = Open<RegionTreeWindow>();
  QTreeWidgetItem* root = window->Tree().topLevelItem(0);
  window->Tree().setCurrentItem(root);
  ASSERT_TRUE(ui::TriggerMenuItem(window, Q("右键"), Q("添加下级目录")));
  auto* editor = window->Tree().viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  emit window->Tree().itemDelegate()->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTreeWidgetItem* kept = window->Tree().currentItem();
  const long long kept_id = kept->data(0, Qt::UserRole).toLongLong();
  ASSERT_GT(kept_id, 0) << "left as 新项目, the item is stored";
  EXPECT_EQ(Value("select concat(MC, '|', I1) as v from jcxx where ID=" + std::to_string(kept_id)),
            "新项目|0");

  // An item whose insert failed stays unstored; a child added under it stores it first.
  Sql(
      {"create trigger refuse_region before insert on jcxx for each row begin if new.MC = '坏区' then "
       "signal sqlstate '45000' set message_text = 'region refused'; end if; end"});
  window->Tree().setCurrentItem(root);
  ASSERT_TRUE(ui::TriggerMenuItem(window, Q("右键"), Q("添加下级目录")));
  QTreeWidgetItem* failed = window->Tree().currentItem();
  dialogs.Message(ui::kAnswerOk, Q("region refused"));
  TypeLabel(*window, "坏区");
  Sql({"drop trigger refuse_region"});
  ASSERT_EQ(failed->data(0, Qt::UserRole).toLongLong(), 0);
  window->Tree().setCurrentItem(failed);
  ASSERT_TRUE(ui::TriggerMenuItem(window, Q("右键"), Q("添加下级目录")));
  TypeLabel(*window, "子区");
  const long long parent_id = failed->data(0, Qt::UserRole).toLongLong();
  ASSERT_GT(parent_id, 0);
  EXPECT_EQ(Value("select concat(MC, '|', I1) as v from jcxx where ID=" + std::to_string(parent_id)),
            "新项目|0");
  EXPECT_EQ(Value("select I1 as v from jcxx where MC='子区'"), std::to_string(parent_id));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(RegionTreeWindowTest, ARegionWithSubRegionsIsNotDeletedLoadedOrNot) {
  SeedCompanyDatabase({"insert into jcxx (ID, LBBM, MC, I1) values (5311, '2040', '浙江省', 0), "
                       "(5312, '2040', '杭州市', 5311), (5313, '2040', '江苏省', 0), (5314, '2040', '南京市', 5313)"});
  RegionTreeWindow* window = Open<RegionTreeWindow>();
  QTreeWidgetItem* root = window->Tree().topLevelItem(0);
  // Expanded: the tree shows the child.
  QTreeWidgetItem* zhejiang = Child(root, "浙江省");
  window->Tree().setCurrentItem(zhejiang);
  dialogs.Message(ui::kAnswerOk, Q("当前项目还有子项，不能删除"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, Q("右键"), Q("删除项目")));
  // Never expanded: the database still knows its child.
  QTreeWidgetItem* jiangsu = Child(root, "江苏省");
  window->Tree().blockSignals(true);
  window->Tree().setCurrentItem(jiangsu);
  window->Tree().blockSignals(false);
  ASSERT_EQ(jiangsu->childCount(), 1);
  dialogs.Message(ui::kAnswerOk, Q("当前项目还有子项，不能删除"));
  window->DeleteItem();
  EXPECT_EQ(Value("select count(*) as v from jcxx where ID in (5311, 5313)"), "2");

  // A leaf goes once the operator agrees.
  QTreeWidgetItem* hangzhou = Child(zhejiang, "杭州市");
  window->Tree().setCurrentItem(hangzhou);
  dialogs.Message(ui::kAnswerNo, Q("您确定要删除已选择的项目吗？"));
  window->DeleteItem();
  EXPECT_EQ(zhejiang->childCount(), 1);
  dialogs.Message(ui::kAnswerYes, Q("您确定要删除已选择的项目吗？"));
  window->DeleteItem();
  EXPECT_EQ(zhejiang->childCount(), 0);
  EXPECT_EQ(Value("select count(*) as v from jcxx where ID = 5312"), "0");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(RegionTreeWindowTest, AnAddressFieldTakesTheChosenPathAndKeepsItsTextWhenTheTreeIsClosed) {
  auto* holder = Open<ui::Window>();
  auto* canvas = holder->Add<ui::Canvas>(Q("画板1"), QRect(0, 0, 600, 200));
  auto* edit_box = holder->Add<QLineEdit>(Q("编辑框1"), QRect(0, 0, 10, 10));
  QLineEdit& edit = *edit_box;
  FieldPanel panel;
  panel.Attach(canvas, edit_box);
  panel.AddField("地址", "LXDZ", 200);
  panel.SetFieldInputType(1, "3");
  panel.Layout();
  const std::optional<forms::CellRect> cell = forms::ParseCellRect(panel.GetFieldRect(1));
  ASSERT_TRUE(cell);
  ASSERT_EQ(panel.HitTest(cell->left + 5, cell->top + 5), 1);
  edit.setText(Q("旧地址"));

  dialogs.ModalWindow(Q("地址"), [](ui::Window& window) { window.Close(); });
  OpenFieldLookup(panel, "", 0, &edit, "", session_->data_service());
  EXPECT_EQ(edit.text(), Q("旧地址"));

  // 确定 on the root, which is no region, keeps the typed address.
  dialogs.ModalWindow(Q("地址"), [](ui::Window& window) {
    auto& tree = static_cast<RegionTreeWindow&>(window);
    ASSERT_EQ(tree.Tree().currentItem(), tree.Tree().topLevelItem(0));
    ASSERT_TRUE(ui::Click(&window, Q("超级按钮区域确定")));
  });
  OpenFieldLookup(panel, "", 0, &edit, "", session_->data_service());
  EXPECT_EQ(edit.text(), Q("旧地址"));

  // A region chosen by 确定, or by Enter.
  for (const bool by_enter : {false, true}) {
    SCOPED_TRACE(by_enter);
    edit.setText(Q("旧地址"));
    dialogs.ModalWindow(Q("地址"), [by_enter](ui::Window& window) {
      auto& tree = static_cast<RegionTreeWindow&>(window);
      QTreeWidgetItem* beijing = Child(tree.Tree().topLevelItem(0), "北京市");
      tree.Tree().setCurrentItem(beijing);
      if (by_enter) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
      } else {
        ASSERT_TRUE(ui::Click(&window, Q("超级按钮区域确定")));
      }
    });
    OpenFieldLookup(panel, "", 0, &edit, "", session_->data_service());
    EXPECT_EQ(edit.text(), Q("北京市"));
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
