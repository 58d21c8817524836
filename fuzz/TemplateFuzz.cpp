// Templates come from the user and from stored lists: compiling, describing and rendering any
// text must end without a crash, and a template that renders must render the same way twice.
#include "templates/KXTemplates.h"
#include "util/KXError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct TSampleItem : TKXTemplateFieldSource
{
    QString FieldText(TFields field, TDBFieldID) const override
    {
        return field % 3 == 0 ? QString() : QStringLiteral("07/12 Текст <&> поля %1").arg(int(field));
    }
    double DateValue(TFields field, TDBFieldID) const override { return 40000.25 + field; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const TSampleItem item;
    try {
        (void)DescribeTemplate(text);
    } catch (const EKXError&) {
    }
    const TKXTemplate compiled(text);
    for (TKXTemplateMode mode : {tmSections, tmWOSection, tmWOSectionHTML}) {
        try {
            const QString once = compiled.Render(item, nullptr, mode);
            if (once != compiled.Render(item, nullptr, mode))
                std::abort();
            (void)SafeFileNameComponent(once);
        } catch (const EKXError&) {
        }
    }
    (void)ExpandNumberMarks(text, 3, 12, 1);
    (void)FormatNumberTemplate(QStringLiteral("Disc"), text, 7);
    return 0;
}
