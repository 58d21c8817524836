#!/usr/bin/env python3
# Writes resources/filters.kxf, the built-in default filters (resource "FILTERS"), in the
# filter-list stream: signature, version 1, count, then per filter its name, frame count and
# frames (28 fixed bytes and the value text). Run it again after changing the table below.
import os
import struct

# name, field code, mode, value lines (None: no lines), MaxValue, StartDate (days), Revers, CaseSens
FILTERS = [
    ("Lossless форматы", 56, 5, ["FLAC", "WV"], 0, 0, 0, 0),
    ("Виртуальные файлы из CUE", 56, 5, ["cuepart"], 0, 0, 0, 0),
    ("Добавлены не позднее чем неделю назад", 51, 10, None, 0, 7, 0, 1),
    ("Довлены не позднее чем месяц назад", 51, 10, None, 0, 30, 0, 1),
    ("Записи в БД отличаются от тега", 2, 2, ["Отличается от тега"], 0, 0, 0, 0),
    ("Композиции с текстом песни", 23, 5, [""], 0, 0, 1, 1),
    ("Не mp3 файлы", 56, 5, ["mp3"], 0, 0, 1, 0),
    ("Недавно воспроизводимые файлы", 50, 10, None, 0, 30, 0, 1),
    ("Недавно отредактированные файлы", 52, 10, None, 0, 1, 0, 1),
    ("Низкий битрейт", 10, 1, None, 191, 0, 1, 1),
    ("Оцененные не позднее недели назад файлы", 53, 10, None, 0, 7, 0, 1),
    ("Положительная оценка", 4, 1, None, 1, 0, 0, 1),
    ("Положительное число воспроизведений", 5, 1, None, 1, 0, 0, 1),
    ("Положительное число обращений к файлу", 12, 1, None, 1, 0, 0, 1),
    ("Положительное число прерываний воспроизведения", 13, 1, None, 1, 0, 0, 1),
    ("Положительный рейтинг", 4, 1, None, 1, 0, 0, 1),
    ("Файлы с большой продолжительностью", 55, 1, None, 900, 0, 0, 1),
    ("Помеченные файлы", 64, 5, ["1"], 0, 0, 0, 1),
    ("Размер файла больше 100Мб", 54, 1, None, 102400, 0, 0, 1),
    ("Размер файла меньше 1Мб", 54, 1, None, 1024, 0, 1, 1),
    ("Ремиксы", 21, 2, ["remix", "rmx", "mix"], 0, 0, 0, 0),
    ("Совместное исполнение", 14, 2, [" feat ", " feat.", " ft.", " и "], 0, 0, 0, 0),
    ("Файл недоступен", 72, 5, ["1"], 0, 0, 0, 1),
    ("Файлы без тега", 2, 2, ["Без тега"], 0, 0, 0, 0),
    ("Файлы возможно повреждены", 2, 2, ["Возможно повреждён"], 0, 0, 0, 0),
    ("Файлы из сборников", 36, 5, ["Сборники"], 0, 0, 0, 0),
    ("Файлы с изображением альбома", 2, 2, ["с изображением"], 0, 0, 0, 0),
    ("Файлы с режимом каналов Mono", 45, 2, ["Mono"], 0, 0, 0, 0),
    ("Файлы с сетевых дисков", 59, 5, ["Сетевые диски"], 0, 0, 0, 1),
    ("Файлы со встроенным CUE", 18, 5, [""], 0, 0, 0, 1),
    ("Файлы со съёмных дисков", 59, 5, ["Съёмные диски"], 0, 0, 0, 1),
    ("Флаги состояния записи не пустые", 2, 5, [""], 0, 0, 1, 1),
    ("Черный список каталогов", 20, 3, None, 0, 0, 0, 0),
    ("Не воспроизводились", 12, 1, None, 1, 0, 1, 1),
    ("Неизвестный язык исполнения", 26, 5, [""], 0, 0, 1, 1),
]


def stream_string(text):
    data = b"\xff\xfe" + text.encode("utf-16-le")
    return struct.pack("<i", len(data)) + data


def value_text(lines):
    if lines is None:
        return ""
    return "".join(line + "\r\n" for line in lines) if lines == [""] else "\r\n".join(lines)


out = bytearray(b"Korvex FilterList bin data")
out += struct.pack("<ii", 1, len(FILTERS))
for name, field, mode, lines, max_value, start_date, revers, case_sens in FILTERS:
    out += stream_string(name) + struct.pack("<i", 1)
    out += struct.pack("<BiiddBBB", field, max_value, 0, float(start_date), 0.0, mode, revers, case_sens)
    out += stream_string(value_text(lines))

target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "filters.kxf")
with open(target, "wb") as f:
    f.write(out)
