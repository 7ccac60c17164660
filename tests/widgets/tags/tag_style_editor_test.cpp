#include "services/tags/tag_service_v2.h"
#include "services/vault_fixture.h"
#include "tag_widget_support.h"
#include "widgets/library/pill_chip.h"
#include "widgets/tags/tag_chip.h"
#include "widgets/tags/tag_style_editor.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace zn::test {
namespace {

class TagStyleEditorTest : public VaultFixture {
protected:
    std::unique_ptr<TagServiceV2> tags;

    void SetUp() override
    {
        VaultFixture::SetUp();
        tags = std::make_unique<TagServiceV2>();
        EncryptedRepo* r = repo.get();
        must(tags->loadForVault(root(), [r]() -> std::optional<SecretKey> { return r->masterKey(); }));
        must(tags->createTag("Deep Work", "Deep Work"));
    }
    void TearDown() override { must(tags->flushPendingSaves()); }
};

TEST_F(TagStyleEditorTest, PresetsVariantsAndShapesChangeThePreviewOnly)
{
    TagStyleEditor editor(tags.get(), "Deep Work");
    editor.show();
    // The name's suggestion until the tag has a style of its own.
    EXPECT_EQ(editor.preview()->spec().style.semantic, SemanticColor::work);
    auto* urgent = editor.findChild<TagChip*>("tagPreset:urgent");
    ASSERT_NE(urgent, nullptr);
    QTest::mouseClick(urgent, Qt::LeftButton);
    EXPECT_EQ(editor.preview()->spec().style.semantic, SemanticColor::danger);
    EXPECT_EQ(editor.preview()->spec().style.variant, PillVariant::filled);
    EXPECT_TRUE(editor.variantChip(PillVariant::filled)->isSelected());

    QTest::mouseClick(editor.variantChip(PillVariant::outlined), Qt::LeftButton);
    QTest::mouseClick(editor.shapeChip(PillShape::capsule), Qt::LeftButton);
    EXPECT_EQ(editor.currentStyle().variant, PillVariant::outlined);
    EXPECT_EQ(editor.currentStyle().shape, PillShape::capsule);
    editor.hexField()->setText("#12AB34");
    Q_EMIT editor.hexField()->editingFinished();
    EXPECT_EQ(editor.currentStyle().colorHex, QStringLiteral("#12AB34"));
    EXPECT_FALSE(editor.currentStyle().semantic);
    // Nothing reaches the service before Save.
    EXPECT_EQ(tags->styleRegistry().size(), 0);

    editor.resetToDefault();
    EXPECT_EQ(editor.currentStyle().toJson().dump(), R"({"variant":"soft"})");
}

TEST_F(TagStyleEditorTest, SaveWritesStyleAliasesAndDescription)
{
    TagStyleEditor editor(tags.get(), "Deep Work");
    editor.show();
    QTest::mouseClick(editor.variantChip(PillVariant::ghost), Qt::LeftButton);
    editor.aliasesField()->setPlainText("a\n\n  b  ");
    editor.descriptionField()->setText("   ");
    QTest::mouseClick(editor.findChild<QPushButton*>("tagStyleSave"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.result() == QDialog::Accepted; }, 5000));
    EXPECT_EQ(tags->getStyle("Deep Work").variant, PillVariant::ghost);
    EXPECT_EQ(tags->getTag("Deep Work")->aliases, QStringList({"a", "b"}));
    EXPECT_FALSE(tags->getTag("Deep Work")->description);
}

TEST_F(TagStyleEditorTest, ShotsInLightAndDark)
{
    for (const bool dark : {false, true}) {
        TagStyleEditor editor(tags.get(), "Deep Work");
        editor.setPalette(tags::tagTestPalette(dark));
        editor.resize(480, 680);
        editor.show();
        QTest::mouseClick(editor.findChild<TagChip*>("tagPreset:ocean"), Qt::LeftButton);
        if (editor.previewDark() != dark)
            QTest::mouseClick(editor.previewThemeButton(), Qt::LeftButton);
        QApplication::processEvents();
        tags::tagShot(&editor, dark ? "tag_style_editor_dark.png" : "tag_style_editor_light.png");
    }
}

} // namespace
} // namespace zn::test
