/*
 * Shows usage tips as HTML pages in a text pane and moves on by timer or by link. TKXTipsCycle
 * holds the texts and the current index and builds the page; TKXTips puts that page into the pane
 * and runs the timer. Both ways of moving on go through GoToNextTip and then ShowTip, which
 * restarts the timer. With an empty list the widget stays blank and its timer is never started.
 */
#include "filework/ui/KXTips.h"

#include "controls/KXIconTheme.h"

#include <QRandomGenerator>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MinTipMs = 2500;
constexpr int MsPerCharacter = 100;

// The pane of the tips: the picture "info" is the information icon; the program's tool and
// tree pictures the tips name (im1 and im2 sources) are not at hand here and stay blank,
// so no broken-picture mark shows in the text.
class TTipsPane final : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        // Only pictures are answered here; other resource types keep the browser's own loading.
        if (type != QTextDocument::ImageResource)
            return QTextBrowser::loadResource(type, name);
        const QString source = name.toString();
        if (source == QStringLiteral("info"))
            return ThemeIcon(QStringLiteral("dialog-information")).pixmap(32, 32).toImage();
        QImage blank(16, 16, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it must be filled before use. The blank still
        // takes up 16 by 16 pixels in the line of text.
        blank.fill(Qt::transparent);
        return blank;
    }
};

} // namespace

const QStringList& TKXTipsCycle::ProgramTips()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList tips = {
        QStringLiteral(R"kx(Удерживая <b>"Ctrl"</b> можно предотвратить скрытие всплывающей подсказки списка, а также бегущей строки <b>"<img src="im2\16"> Сейчас играет"</b>, и воспользоваться элементами управления расположенными на ней, например для задания рейтинга композиции.)kx"),
        QStringLiteral(R"kx(Чтобы быстро найти нужную композицию в списке просто начните набирать ее название или имя исполнителя - Korvex спрячет записи которые не удовлетворяют набранной подстроке и выделит совпадения в оставшихся.)kx"),
        QStringLiteral(R"kx(Чтобы быстро найти все файлы одного исполнителя, жанра или найти другие варианты понравившегося файла в базе данных, нажмите и удерживайте <b>"Alt"</b> и сделайте клик левой кнопкой мыши на интересующем вас поле в списке - Korvex найдет и отобразит все соответствия из базы данных.)kx"),
        QStringLiteral(R"kx(Вы можете выделять сразу несколько элементов дерева удерживая <b>"Ctrl"</b> или <b>"Shift"</b> при этом содержимое всех выделенных ветвей будет отображено в списке.)kx"),
        QStringLiteral(R"kx(Вы можете перетаскивать файлы из списка или дерева в другие программы - например в проводник или программу для записи CD, помимо этого возможны и операции с буфером обмена.)kx"),
        QStringLiteral(R"kx(Чтобы повысить быстродействие дополнительных элементов дерева не надо использовать при формировании порядка поля которые будут различны у большинства файлов.)kx"),
        QStringLiteral(R"kx(Можно создавать собственные элементы дерева с произвольным порядком группировки ветвей, для этого необходимо воспользоваться главного меню программы <b>Настройка | Содержимое дерева.</b>)kx"),
        QStringLiteral(R"kx(Чтобы увеличить скорость поиска можно убрать из рассмотрения при поиске некоторые поля базы данных, или использовать  включить поиск с полным совпадением.)kx"),
        QStringLiteral(R"kx(Чтобы быстро найти альбом, исполнителя или папку можно воспользоваться контекстным меню списка пункт <b>"Найти похожее"</b>.)kx"),
        QStringLiteral(R"kx(Если вы хотите быстро вернуться к последним результатам поиска или выбранному элементу дерева можно воспользоваться кнопками <b>""Назад"</b>" и <b>""Вперёд"</b>".)kx"),
        QStringLiteral(R"kx(Можно сохранить M3U список воспроизведения созданный из выделенных элементов списка или дерева, воспользовавшись пунктом главного меню <b>""Сохранить выделение как список"</b>".)kx"),
        QStringLiteral(R"kx(Если вы пользуете другой редактор тега вместо встроенного, вы всегда сможете обновить информацию в базе данных с помощью функции <img src="im2\26"> <b>"Перечитать теги"</b>.)kx"),
        QStringLiteral(R"kx(Чтобы посмотреть информацию о базе целиком воспользуйтесь пунктом главного меню <b>База данных | Свойства</b>.)kx")};
    return tips;
}

const QString& TKXTipsCycle::PageTemplate()
{
    static const QString page = QStringList{
        QStringLiteral(R"kx(<div align="justify">)kx"),
        QStringLiteral(R"kx(<table width=100%>)kx"),
        QStringLiteral(R"kx(<tr>)kx"),
        QStringLiteral(R"kx(  <td><a href='close'></a></td><td align="right"><a href='next' target=_blank>Следующий совет</a></td>)kx"),
        QStringLiteral(R"kx(</tr>)kx"),
        QStringLiteral(R"kx(</table>)kx"),
        QStringLiteral(R"kx(<img src="info" border=0 align=left><font face="Times New Roman" size=6>А знаете ли вы что...</font><br>)kx"),
        QStringLiteral(R"kx(<font size=4>%tip%</font>)kx")}.join(QStringLiteral("\r\n"));
    return page;
}

TKXTipsCycle::TKXTipsCycle(QStringList tips, std::function<int(int)> random)
    : FTips(std::move(tips)), FRandom(std::move(random))
{
    // An empty function would throw when called, so the global generator steps in. Its bounded(n)
    // gives 0 to n - 1, the range Start relies on.
    if (!FRandom)
        FRandom = [](int n) { return int(QRandomGenerator::global()->bounded(n)); };
}

void TKXTipsCycle::Start()
{
    // With the 13 program tips this asks for a number from 0 to 11, so index 12 is reached only
    // through Next. A list of one or none takes index 0 without calling the generator, whose range
    // would otherwise be empty.
    FCurrent = Count() > 1 ? FRandom(Count() - 1) : 0;
}

void TKXTipsCycle::Next()
{
    // The check also keeps the remainder from dividing by zero. With 13 tips, index 12 goes to 13
    // % 13 = 0.
    if (CanUse())
        FCurrent = (FCurrent + 1) % Count();
}

QString TKXTipsCycle::Page() const
{
    // replace() changes the string it is called on, so it works on a copy and the shared template
    // keeps its placeholder.
    return CanUse() ? QString(PageTemplate()).replace(QStringLiteral("%tip%"), FTips[FCurrent]) : QString();
}

int TKXTipsCycle::IntervalFor(const QString& page)
{
    // A page of 30 characters gives 3000 ms, and one of 25 or fewer gives 2500 ms. The length
    // counts the HTML markup as well as the visible words, so a page built from the template is
    // well above the minimum.
    return std::max(MinTipMs, MsPerCharacter * int(page.size()));
}

TKXTips::TKXTips(QWidget* parent, QStringList tips)
    : QWidget(parent), FCycle(std::move(tips)), FPane(new TTipsPane(this)), FTimer(new QTimer(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without this the browser would try to load "next" as a document in place of the page. The
    // click is still reported through anchorClicked.
    FPane->setOpenLinks(false);
    FPane->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(FPane);
    connect(FPane, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (link.toString() == QStringLiteral("next"))
            GoToNextTip();
    });
    connect(FTimer, &QTimer::timeout, this, &TKXTips::TimerTick);
    if (!CanUse())
        return;
    FCycle.Start();
    // ShowTip starts the timer with whatever interval it has, and a new QTimer has 0, which would
    // fire on every pass of the event loop.
    FTimer->setInterval(MinTipMs);
    ShowTip();
}

TKXTips::~TKXTips() = default;

void TKXTips::GoToNextTip()
{
    FCycle.Next();
    ShowTip();
}

void TKXTips::ShowTip()
{
    if (!CanUse())
        return;
    // The restart counts the time from the moment this page appears, so a tip opened by the link
    // does not get only what was left of the previous one's time.
    FTimer->stop();
    FPane->setHtml(FCycle.Page());
    FTimer->start();
}

void TKXTips::TimerTick()
{
    FTimer->stop();
    GoToNextTip();
    // Computed after the move, so the time fits the page now on show and not the one that has just
    // gone.
    FTimer->setInterval(TKXTipsCycle::IntervalFor(FCycle.Page()));
    FTimer->start();
}
