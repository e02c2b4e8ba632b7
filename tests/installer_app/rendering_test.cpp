// The installer window as drawn: pixel colours where the layout fixes them, the bundle's
// fonts, which must cover every Vietnamese text, and the window in its four states against
// the pictures of docs/screenshots. The test runs with a fontconfig configuration that lists no
// folder, so that the only fonts are those loaded from the bundle.
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QtTest/QtTest>
#include <iterator>

#include "app_harness.h"
#include "installer/app/installer_style.h"
#include "installer/app/texts.h"
#include "label_lines.h"
#include "window_pictures.h"

using installer::app::App;
using installer::app::InstallerButton;
using installer::app::InstallerStyle;
using testsupport::AppHarness;

namespace {

using testsupport::near;
using testsupport::over;

// The families loaded from the bundle's Fonts folder at the start.
QStringList bundledFamilies;

QColor withAlpha(QColor colour, float alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

QColor towardWhite(const QColor& colour) {
    return over(withAlpha(Qt::white, 0.12f), colour);
}

// The background at row y: the gradient from the top colour to the bottom one.
QColor surfaceAt(int y) {
    float t = (static_cast<float>(y) + 0.5f) / 620;
    const QColor& top = InstallerStyle::surfaceStart();
    const QColor& bottom = InstallerStyle::surfaceEnd();
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

QString describe(const QColor& colour) {
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

struct Probe {
    const char* what;
    QPoint at;
    QColor expected;
};

// Every probe's pixel against its colour; all mismatches are reported together.
void checkPixels(const QImage& image, const std::vector<Probe>& probes) {
    QStringList wrong;
    for (const Probe& probe : probes) {
        QColor actual = image.pixelColor(probe.at);
        if (!near(actual, probe.expected)) {
            wrong << QStringLiteral("%1 at (%2, %3): %4, expected %5")
                         .arg(QString::fromUtf8(probe.what))
                         .arg(probe.at.x())
                         .arg(probe.at.y())
                         .arg(describe(actual), describe(probe.expected));
        }
    }
    if (!wrong.isEmpty()) QFAIL(qPrintable(wrong.join('\n')));
}

QImage grab(App& app) {
    return app.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void hover(QWidget* widget) {
    QTest::mouseMove(widget, widget->rect().center());
}

// How the status line may show a failure text.
enum class Shown {
    kUnchanged,  // as it is
    kBroken,     // whole, with line breaks inside a word too long for a line
    kCut,        // its first two lines, the second ending with "…"
};

QString withoutSpaces(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// The pixels of `area` in `image` that differ from `background`, as a description.
QStringList inkIn(const QImage& image, const QRect& area, const QColor& background) {
    QStringList found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!near(image.pixelColor(x, y), background)) {
                found << QStringLiteral("(%1, %2)").arg(x).arg(y);
            }
        }
    }
    return found;
}

}  // namespace

Q_DECLARE_METATYPE(Shown)

class RenderingTest : public QObject {
    Q_OBJECT

  private slots:
    void surfaceAndCards();
    void buttonLooks();
    void statusCardShowsTheFocusRing();
    void hoverUnderThePointerAtActivation_data();
    void hoverUnderThePointerAtActivation();
    void fontsComeFromTheBundle();
    void fontsCoverEveryText();
    void statusLineShowsWholeLines_data();
    void statusLineShowsWholeLines();
    void picturesMatchTheScreenshots();
};

// The gradient's ends, the two rules (1 pixel high, 28 pixels in from each side), a plain and
// a tinted card's border and background, and the status dot.
void RenderingTest::surfaceAndCards() {
    AppHarness harness;
    App& app = harness.launch();
    QImage image = grab(app);
    QCOMPARE(image.size(), QSize(700, 620));

    const QColor& rule = InstallerStyle::rule();
    std::vector<Probe> probes{
        {"gradient top", {5, 0}, surfaceAt(0)},
        {"gradient bottom", {5, 619}, surfaceAt(619)},
        {"dot", {47, 453}, InstallerStyle::accent()},
        {"plain card border", {28, 165}, over(rule, InstallerStyle::plainCard())},
        {"plain card top border", {300, 132}, over(rule, InstallerStyle::plainCard())},
        {"plain card background", {600, 192}, InstallerStyle::plainCard()},
        {"tinted card border", {28, 456}, over(rule, InstallerStyle::tintedCard())},
        {"tinted card background", {660, 456}, InstallerStyle::tintedCard()},
    };
    for (int y : {112, 558}) {
        for (int x : {28, 350, 671}) probes.push_back({"rule", {x, y}, over(rule, surfaceAt(y))});
        probes.push_back({"left of the rule", {27, y}, surfaceAt(y)});
        probes.push_back({"right of the rule", {672, y}, surfaceAt(y)});
        probes.push_back({"above the rule", {350, y - 1}, surfaceAt(y - 1)});
        probes.push_back({"below the rule", {350, y + 1}, surfaceAt(y + 1)});
    }
    checkPixels(image, probes);
}

// The primary button at rest, hovered, disabled while hovered, and focused; the guide button
// at rest and hovered. Fill at (20, 22) inside each button, border one pixel in from its left
// edge, nothing drawn on the edge itself.
void RenderingTest::buttonLooks() {
    AppHarness harness;
    App& app = harness.launch();
    const QColor& accent = InstallerStyle::accent();
    const QColor& line = InstallerStyle::line();
    const QColor& secondary = InstallerStyle::secondaryFill();
    QColor surface = surfaceAt(518);
    QPoint fill(48, 518), border(29, 518), edge(28, 518);
    QPoint guideFill(412, 518), guideBorder(393, 518);

    checkPixels(grab(app), {{"primary fill", fill, accent},
                            {"primary border", border, line},
                            {"outside the shape", edge, surface},
                            {"guide fill", guideFill, secondary},
                            {"guide border", guideBorder, line}});

    hover(app.window()->guideButton());
    QTRY_VERIFY(app.window()->guideButton()->hovered());
    checkPixels(grab(app), {{"hovered guide fill", guideFill, towardWhite(secondary)},
                            {"hovered guide border", guideBorder, accent},
                            {"primary fill", fill, accent}});

    hover(app.button());
    QTRY_VERIFY(app.button()->hovered());
    QVERIFY(!app.window()->guideButton()->hovered());
    checkPixels(grab(app), {{"hovered fill", fill, towardWhite(accent)},
                            {"hovered border", border, accent},
                            {"guide fill", guideFill, secondary}});

    app.button()->setEnabled(false);
    checkPixels(grab(app), {{"disabled fill", fill, over(withAlpha(accent, 0.35f), surface)},
                            {"disabled border", border, line}});

    app.button()->setEnabled(true);
    QTest::mouseMove(app.window(), QPoint(5, 5));
    QTRY_VERIFY(!app.button()->hovered());
    app.button()->setFocus(Qt::TabFocusReason);
    checkPixels(grab(app), {{"focus ring", {32, 518}, over(InstallerStyle::focusRing(), accent)},
                            {"inside the ring", {33, 518}, accent},
                            {"between border and ring", {31, 518}, accent},
                            {"border", border, line}});
}

// Tab gives the status card the focus (the content above does not scroll, so it takes none):
// the focus ring is drawn 4 pixels inside the card, and goes with the focus to the primary
// button at the next Tab.
void RenderingTest::statusCardShowsTheFocusRing() {
    AppHarness harness;
    App& app = harness.launch();
    const QColor& tinted = InstallerStyle::tintedCard();
    QPoint ring(32, 456), inside(33, 456);
    checkPixels(grab(app), {{"no ring", ring, tinted}});

    QTest::keyClick(app.window(), Qt::Key_Tab);
    QVERIFY(app.status()->parentWidget()->hasFocus());
    checkPixels(grab(app), {{"focus ring", ring, over(InstallerStyle::focusRing(), tinted)},
                            {"inside the ring", inside, tinted}});

    QTest::keyClick(app.window(), Qt::Key_Tab);
    QVERIFY(app.button()->hasFocus());
    checkPixels(grab(app), {{"no ring", ring, tinted},
                            {"the button's ring",
                             {32, 518},
                             over(InstallerStyle::focusRing(), InstallerStyle::accent())}});
}

void RenderingTest::hoverUnderThePointerAtActivation_data() {
    QTest::addColumn<int>("under");  // 0: the primary button, 1: the guide button, 2: neither
    QTest::newRow("primary button") << 0;
    QTest::newRow("guide button") << 1;
    QTest::newRow("neither") << 2;
}

// The pointer enters while another window is active, then the window becomes active, as a
// window that opens under the pointer gets the pointer before its activation: the button
// under the pointer shows its hover look at once, without the pointer having to leave and
// come back, and only that one. Another window's activation clears it, and so does leaving.
void RenderingTest::hoverUnderThePointerAtActivation() {
    QFETCH(int, under);
    QCursor::setPos(790, 790);  // off the window
    AppHarness harness;
    App& app = harness.launch();
    InstallerButton* primary = app.button();
    InstallerButton* guide = app.window()->guideButton();
    QWidget other;
    other.setGeometry(0, 0, 20, 20);
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QWidget* targets[] = {primary, guide, app.window()};
    QCursor::setPos(targets[under]->mapToGlobal(targets[under]->rect().center()));
    QTest::qWait(20);
    QVERIFY(!primary->hovered() && !guide->hovered());

    app.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    QCOMPARE(primary->hovered(), under == 0);
    QCOMPARE(guide->hovered(), under == 1);
    const QColor& accent = InstallerStyle::accent();
    const QColor& secondary = InstallerStyle::secondaryFill();
    checkPixels(grab(app),
                {{"primary fill", {48, 518}, under == 0 ? towardWhite(accent) : accent},
                 {"guide fill", {412, 518}, under == 1 ? towardWhite(secondary) : secondary}});

    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!primary->hovered() && !guide->hovered());
    app.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    QTest::mouseMove(app.window(), QPoint(5, 5));
    QTRY_VERIFY(!primary->hovered() && !guide->hovered());
}

// The bundle's Fonts folder gives every family the window uses and no font comes from
// elsewhere; each weight of the layout is drawn by a face of that weight, and the version's
// monospaced font is the bundled DejaVu Sans Mono.
void RenderingTest::fontsComeFromTheBundle() {
    // Inter's medium and semibold faces also go by their legacy family names.
    const QStringList expected = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"),
                                  QStringLiteral("Inter"), QStringLiteral("Inter Medium"),
                                  QStringLiteral("Inter Semi Bold")};
    QCOMPARE(bundledFamilies.join(','), expected.join(','));
    // Every family there is, Qt's generic aliases aside, is one of the bundle's.
    QStringList available = QFontDatabase::families();
    for (const char* alias : {"Monospace", "Sans Serif", "Serif"}) {
        available.removeAll(QString::fromLatin1(alias));
    }
    available.sort();
    QCOMPARE(available.join(','), expected.join(','));
    for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        QFontInfo used(InstallerStyle::font(13, weight));
        QCOMPARE(used.family(), QStringLiteral("Inter"));
        QCOMPARE(used.weight(), static_cast<int>(weight));
    }
    QFontInfo monospaced(InstallerStyle::monospacedFont(10, QFont::Medium));
    QCOMPARE(monospaced.family(), QStringLiteral("DejaVu Sans Mono"));
    QVERIFY(monospaced.fixedPitch());
}

// Every text of the window, the status line and the buttons is drawn by the font it asks for
// (Inter, or DejaVu Sans Mono for the version), and that font holds every
// character of it: no diacritic falls back to another font or to a missing glyph.
void RenderingTest::fontsCoverEveryText() {
    AppHarness harness;
    App& app = harness.launch();
    QList<QPair<QFont, QString>> texts;
    for (QLabel* label : app.window()->findChildren<QLabel*>()) {
        texts.append({label->font(), label->text()});
    }
    QFont status = app.status()->font();
    for (const char* text :
         {installer::app::texts::kWindowPhotoshopRunning, installer::app::texts::kPhotoshopMissing,
          installer::app::texts::kInstallSucceeded, installer::app::texts::kResourcesMissing,
          installer::app::texts::kUnknownFailure}) {
        texts.append({status, QString::fromUtf8(text)});
    }
    QFont title = InstallerStyle::font(14, QFont::DemiBold);
    for (const char* text : {installer::app::texts::kInstall, installer::app::texts::kDone,
                             installer::app::texts::kGuide}) {
        texts.append({title, QString::fromUtf8(text)});
    }
    // The status line's tooltip and the view of its whole text, in the application's font.
    for (const char* text :
         {installer::app::texts::kStatusHint, installer::app::texts::kMessageTitle,
          installer::app::texts::kMessageAdvice, installer::app::texts::kCopyMessage,
          installer::app::texts::kMessageCopied, installer::app::texts::kCloseMessage}) {
        texts.append({QApplication::font(), QString::fromUtf8(text)});
    }
    QCOMPARE(texts.size(), 36);

    for (const auto& [font, text] : texts) {
        QFontInfo used(font);
        if (font.families().contains(QStringLiteral("Inter"))) {
            QCOMPARE(used.family(), QStringLiteral("Inter"));
        } else {
            QCOMPARE(used.family(), QStringLiteral("DejaVu Sans Mono"));
        }
        QFontMetrics metrics(font);
        for (char32_t character : text.toUcs4()) {
            if (QChar::isSpace(character)) continue;
            QVERIFY2(metrics.inFontUcs4(character),
                     qPrintable(QStringLiteral("U+%1 in \"%2\"")
                                    .arg(static_cast<uint>(character), 4, 16, QChar('0'))
                                    .arg(text)));
        }
    }
}

void RenderingTest::statusLineShowsWholeLines_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<int>("lines");

    QString path = QStringLiteral(
        "/Users/nguyen.van.an/Library/Application Support/Adobe/CEP/extensions/VelmoraPanel");
    // Words without a place to break: 110 and 300 letters "a" with a combining acute accent.
    QString word, longWord;
    for (int i = 0; i < 110; ++i) word += QStringLiteral("a\u0301");
    for (int i = 0; i < 300; ++i) longWord += QStringLiteral("a\u0301");
    QTest::newRow("one line")
        << QStringLiteral("Bộ cài thiếu tệp hoặc đã bị thay đổi. Hãy tải lại từ Velmora.")
        << Shown::kUnchanged << 1;
    QTest::newRow("two lines")
        << QStringLiteral(
               "Thư mục cài đặt và thư mục sao lưu nằm trên hai ổ đĩa khác nhau nên không thể "
               "cài an toàn. Chưa thay dữ liệu. Liên hệ Velmora để được hỗ trợ.")
        << Shown::kUnchanged << 2;
    QTest::newRow("long paths")
        << QStringLiteral(
               "Không thể chuyển %1 vào %2.backup-2026-03-14 vì ổ đĩa đã đầy. Hãy giải "
               "phóng dung lượng rồi thử lại.")
               .arg(path, path)
        << Shown::kCut << 2;
    QTest::newRow("one word longer than two lines") << longWord << Shown::kCut << 2;
    QTest::newRow("one word longer than a line") << word << Shown::kBroken << 2;
}

// A failure text on the status line: whole lines only, none wider than the frame (the label
// would cut it at the edge) and nothing drawn below the second; "…" exactly when text was
// left out. The whole text is the accessible name of the line and of its card.
void RenderingTest::statusLineShowsWholeLines() {
    QFETCH(QString, failure);
    QFETCH(Shown, shown);
    QFETCH(int, lines);
    AppHarness harness;
    harness.engine.failure = failure.toStdString();
    App& app = harness.launch();
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTRY_VERIFY(app.status()->accessibleName() != QStringLiteral("Sẵn sàng cài đặt."));

    QLabel* status = app.status();
    QString whole = status->accessibleName();
    QCOMPARE(whole, failure);
    QCOMPARE(status->parentWidget()->accessibleName(), failure);
    QString text = status->text();
    switch (shown) {
        case Shown::kUnchanged:
            QCOMPARE(text, whole);
            break;
        case Shown::kBroken:
            QCOMPARE(QString(text).remove(u'\n'), whole);
            break;
        case Shown::kCut:
            QVERIFY2(text.endsWith(u'…'), qPrintable(text));
            QVERIFY(withoutSpaces(whole).startsWith(withoutSpaces(text.chopped(1))));
            break;
    }
    QCOMPARE(text.endsWith(u'…'), shown == Shown::kCut);

    testsupport::DrawnLines drawn = testsupport::drawnLines(*status);
    QCOMPARE(drawn.lines.size(), lines);
    QVERIFY(drawn.widest <= status->contentsRect().width());
    QImage image = grab(app);
    QRect frame(status->mapTo(app.window(), QPoint(0, 0)), status->size());
    int bottom = 2 * QFontMetrics(status->font()).lineSpacing();
    QCOMPARE(inkIn(image, frame.adjusted(0, bottom, 0, 0), InstallerStyle::tintedCard()),
             QStringList());
}

// The window in its four states and the whole-message view against the pictures of
// docs/screenshots, pixel by pixel within the tolerance: the whole layout, which no probe
// covers. A picture that differs is
// written to the build's screenshots folder to look at; scripts/screenshots remakes the
// pictures after an intended change.
void RenderingTest::picturesMatchTheScreenshots() {
    QStringList differing;
    for (const testsupport::WindowPicture& picture : testsupport::windowPictures()) {
        std::optional<QString> found = testsupport::differences(
            picture, QStringLiteral(VELMORA_SCREENSHOTS), QStringLiteral(VELMORA_PICTURES));
        if (found) differing << *found;
    }
    if (!differing.isEmpty()) QFAIL(qPrintable(differing.join('\n')));
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    bundledFamilies = InstallerStyle::loadFonts(QStringLiteral(VELMORA_FONTS));
    InstallerStyle::apply();
    RenderingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "rendering_test.moc"
