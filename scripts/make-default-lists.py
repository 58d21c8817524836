#!/usr/bin/env python3
"""Writes the built-in default lists of a new catalogue, in the stored forms of the catalogue
file's sections: resources/defcolset.bin (column sets, "KXColListSig") and
resources/treelist.bin (tree pages, "Korvex tree pages bin data", read with version 12).
Field codes are taken from src/core/KXFields.h. Run it after changing the tables below and
commit both files."""

import re
import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def field_codes():
    header = (ROOT / "src/core/KXFields.h").read_text(encoding="utf-8")
    body = re.search(r"enum TFields : uint8_t \{(.*?)\};", header, re.S).group(1)
    body = re.sub(r"//[^\n]*", "", body)
    names = [n.strip() for n in body.split(",") if n.strip()]
    return {name: code for code, name in enumerate(names)}


F = field_codes()


def i32(value):
    return struct.pack("<i", value)


def u32(value):
    return struct.pack("<I", value)


def stream_string(text):
    data = b"\xff\xfe" + text.encode("utf-16-le")
    return i32(len(data)) + data


# --- column sets ---------------------------------------------------------------------------

COLUMN_SETS = [
    ("Стандарт", [
        ("fkxArtist", 195), ("fkxTitle", 181), ("fkxTrack", 46), ("fkxTime", 46), ("fkxAlbum", 120),
        ("fkxDate", 50), ("fkxUserFlag", 25), ("fkxRate", 100), ("fkxGenre", 120), ("fkxComment", 150),
        ("fkxFileSize", 50), ("fkxBitRate", 50), ("fkxSampleRate", 43), ("fkxFileChanelMode", 71),
        ("fkxBPM", 34), ("fkxEncoder", 109), ("fkxFileType", 60), ("fkxFilePath", 473)]),
    ("Редактор тега", [
        ("fkxAlbumArtist", 200), ("fkxArtist", 195), ("fkxTitle", 181), ("fkxTrack", 47), ("fkxTime", 40),
        ("fkxUserFlag", 28), ("fkxAlbum", 120), ("fkxAlbumType", 200), ("fkxFullAlbumName", 200),
        ("fkxAlbumLabel", 200), ("fkxDate", 50), ("fkxRate", 100), ("fkxMod", 200), ("fkxTempo", 200),
        ("fkxGenreTree", 200), ("fkxGenre", 120), ("fkxGenreComment", 200), ("fkxLang", 72),
        ("fkxComment", 150), ("fkxURL", 200), ("fkxCopyright", 200), ("fkxPublisher", 200),
        ("fkxComposer", 200), ("fkxLirics", 200), ("fkxBPM", 67), ("fkxFileSize", 63), ("fkxBitRate", 50),
        ("fkxSampleRate", 43), ("fkxFileChanelMode", 13), ("fkxFileType", 60), ("fkxFileName", 200),
        ("fkxFilePath", 200)]),
    ("Подробно", [
        ("fkxAlbumArtist", 200), ("fkxArtist", 195), ("fkxTitle", 181), ("fkxTrack", 47), ("fkxTime", 40),
        ("fkxUserFlag", 29), ("fkxAlbum", 120), ("fkxAlbumType", 200), ("fkxFullAlbumName", 200),
        ("fkxAlbumLabel", 200), ("fkxDate", 50), ("fkxRate", 100), ("fkxMod", 200), ("fkxTempo", 200),
        ("fkxGenreTree", 200), ("fkxGenre", 120), ("fkxGenreComment", 200), ("fkxLang", 72),
        ("fkxComment", 150), ("fkxURL", 200), ("fkxLirics", 200), ("fkxFileSize", 63), ("fkxBitRate", 50),
        ("fkxSampleRate", 43), ("fkxFileChanelMode", 13), ("fkxFileType", 60), ("fkxFileName", 200),
        ("fkxFilePath", 200)]),
    ("Характеристики файла", [
        ("fkxArtist", 195), ("fkxTitle", 181), ("fkxTrack", 47), ("fkxTime", 40), ("fkxUserFlag", 28),
        ("fkxFileType", 60), ("fkxBitRate", 50), ("fkxSampleRate", 49), ("fkxEncoder", 135),
        ("fkxFileChanelMode", 81), ("fkxFileSize", 63), ("fkxState", 200), ("fkxFilePath", 720)]),
    ("Даты и статистика", [
        ("fkxArtist", 195), ("fkxTitle", 181), ("fkxTrack", 47), ("fkxTime", 40), ("fkxUserFlag", 28),
        ("fkxPlayCount", 36), ("fkxAccesCount", 39), ("fkxLastPlayedTime", 147), ("fkxHotPoint", 148),
        ("fkxSkipCount", 42), ("fkxAddedTime", 124), ("fkxLastChangeListTime", 170), ("fkxFileDate", 172),
        ("fkxPlayListEntryCnt", 28)]),
]


def column_sets():
    out = b"KXColListSig" + i32(len(COLUMN_SETS))
    for name, columns in COLUMN_SETS:
        out += stream_string(name) + i32(len(columns))
        for field, width in columns:
            out += i32(F[field]) + i32(width)
    return out


# --- tree pages ----------------------------------------------------------------------------

TEMPLATES = [
    "$(dddd, d mmmm)k", "&2", "&3", "$(yyyy)c", "$(mmmm)c", "$(dd dddd)c", "$(yyyy)k", "$(mmmm)k",
    "$(dd dddd)k", "%2 - %1", "$(dddd d mmmm)@", "$(yyyy)@", "$(mmmm)@", "$(dd dddd)@", "$(mmmm YYY)m",
    "$(dd dddd)m",
]


def T(index):
    """The level code of a level template."""
    return -1 - index


def L(field, other=0, sort="fkxNull", direction=1, icon=-1, flags=0, case=True):
    code = F[field] if isinstance(field, str) else field
    return (i32(code) + i32(other) + bytes([1, 1 if case else 0, F[sort], 0]) + i32(direction) + i32(icon)
            + u32(flags))


def dated(templates, sort, direction, icon):
    return [L(T(t), sort=sort, direction=direction, icon=icon) for t in templates]


PAGES = [
    ("Оценка", "Положительный рейтинг", 20, 2, "Отображает файлы с положительным рейтингом.",
     [L("fkxRate", sort="fkxRate", direction=-1, flags=2), L("fkxFullAlbumName", flags=1)]),
    ("Недавно добавленные альбомы.", "Довлены не позднее чем месяц назад", 63, 0,
     "Отображает альбомы которые были добавленны в базу данных за последний месяц.",
     [L(T(0), sort="fkxAddedTime", direction=-1, icon=25, flags=2),
      L("fkxFullAlbumName", sort="fkxBPM", direction=1, flags=1)]),
    ("Дерево поиска", "", 3, 2,
     "Классическая структура отображающая иерархию \"Жанр\\Испольнитель\\Альбом\"",
     [L("fkxGenre", other=3, icon=3), L("fkxArtist", other=3),
      L("fkxAlbum", other=2, sort="fkxDate", direction=-1, flags=1)]),
    ("Исполнители", "", 1, 0,
     "Исполнители разделенные по языку исполнения и первой букве. Отображает так же и альбомы.",
     [L("fkxArtist", other=3), L("fkxAlbum", other=3, flags=1)]),
    ("Альбомы", "", 2, 2, "Альбомы, разделенные по первой букве альбома.",
     [L("fkxAlbumType"), L("fkxAlbum", flags=1)]),
    ("История создания файлов", "", 18, 0,
     "Отображает статистику построенную по дате последнего изменения файлов. Скорее всего эта "
     "хронология соответствует реальноой дате выхода композиций.",
     dated([3, 4, 5], "fkxFileDate", -1, 18) + [L("fkxFullAlbumName", flags=1)]),
    ("Хронология добавления файлов в базу данных", "", 25, 4, "",
     dated([6, 7, 8], "fkxAddedTime", -1, 25) + [L("fkxFullAlbumName", direction=-1, flags=1)]),
    ("Типы файлов", "", 17, 1, "Отображает файлы сгруппированные по их расширению.",
     [L("fkxFileType", case=False)]),
    ("Число воспроизведений", "Положительное число воспроизведений", 21, 2,
     "Отображает файлы сгруппированные по колличеству их воспроизведений.",
     [L("fkxPlayCount", sort="fkxPlayCount", direction=-1, flags=2), L("fkxFullAlbumName", flags=1)]),
    ("Число обращений к файлу", "Положительное число обращений к файлу", 48, 2,
     "Отображает файлы сгруппированные по числу обращений к ним.",
     [L("fkxAccesCount", sort="fkxAccesCount", direction=-1, flags=2), L("fkxFullAlbumName", flags=1)]),
    ("Число прерываний воспроизведения", "Положительное число прерываний воспроизведения", 49, 6,
     "Отображает файлы сгруппированные по числу прерываний воспроизведения",
     [L("fkxSkipCount", sort="fkxSkipCount", direction=-1, flags=2), L("fkxAlbum", flags=1)]),
    ("Дубликаты", "", 64, 0, "Отображает вероятно одинаковые композиции",
     [L(T(9), other=1, case=False, icon=0)]),
    ("Недавно оцененные композиции", "Положительный рейтинг", 47, 0, "",
     dated([11, 12, 13], "fkxHotPoint", -1, 47) + [L("fkxFullAlbumName", flags=1)]),
    ("Дата", "", 4, 0, "Отображет файлы сгруппированные по дате выхода.",
     [L("fkxDate", other=3, direction=-1), L("fkxArtist", other=3), L("fkxAlbum", other=3, flags=1)]),
    ("Состояние записей", "Флаги состояния записи не пустые", 29, 3,
     "Показывает файлы состояние которых отличается от стандартного (информация о файле была "
     "изменена в программе и т.д.)",
     [L("fkxState")]),
    ("Помеченные файлы", "Помеченные файлы", 125, 6, "Отображает файлы отмеченные флажком.",
     [L("fkxArtist", other=2), L("fkxAlbum", other=2, flags=1)]),
    ("Алфавитный указатель исполнителей", "", 45, 2, "Исполнители сгруппированные по первой букве имени.",
     [L(T(1), icon=45), L("fkxArtist", other=2), L("fkxAlbum", other=2)]),
    ("Алфавитный указатель альбомов", "", 85, 0, "Альбомы сгруппированные по первой букве имени.",
     [L(T(2), icon=85), L("fkxAlbum", flags=1)]),
    ("Сборники", "Файлы из сборников", 84, 2, "",
     [L("fkxDate", sort="fkxDate", direction=-1), L("fkxAlbum", other=4, flags=1)]),
    ("Недавно воспроизводимые файлы", "Недавно воспроизводимые файлы", 22, 4, "История фоспроизведения файлов",
     dated([14, 15], "fkxLastPlayedTime", 1, 115) + [L("fkxAlbum", flags=1)]),
]

VISIBLE = [8, 10, 12, 4, 15, 11, 3, 18, 7, 6, 5, 2, 1, 0]


def tree_pages():
    out = b"Korvex tree pages bin data" + i32(len(PAGES))
    for name, filter_name, image, view_flag, description, levels in PAGES:
        out += stream_string(name) + stream_string(filter_name) + stream_string(description)
        out += i32(0)  # no statistics columns
        out += i32(image) + u32(view_flag) + i32(len(levels)) + b"".join(levels)
    out += i32(len(VISIBLE)) + b"".join(i32(v) for v in VISIBLE)
    out += stream_string("".join(t + "\u2022" for t in TEMPLATES))
    return out


def main():
    resources = ROOT / "resources"
    (resources / "defcolset.bin").write_bytes(column_sets())
    (resources / "treelist.bin").write_bytes(tree_pages())


if __name__ == "__main__":
    main()
