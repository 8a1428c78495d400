#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes the seed corpus of every fuzz target into fuzz/corpus/: a few
lines of every kind as the drill writes them, in CP932, whole record files,
file names, RECDRV.DAT as teachers save it, and command lines. Run it again
after changing it; the files are kept in the repository."""

import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"

LINES = {
    "header": "ポルテナ '太郎'",
    "header_apostrophe": "ポルテナ 'O'Brien'",
    "level_start": "レベル03,'スタート','10:25:33'",
    "level_start_12": "レベル12,'スタート','23:59:59'",
    "right": "'738 ÷ 6 = ','123',○,35,12'",
    "right_remainder": "'86 ÷ 3 = ','28･･･2',○,61,20'",
    "wrong": "'86 ÷ 3 = ','27',×,80,19'",
    "wrong_commas": "'86 ÷ 3 = ','2,'7',×,80,19'",
    "past_midnight": "'86 ÷ 3 = ','28･･･2',○,-86390,20'",
    "menu_return": "レベル01,'メニューへもどる','10:31:02'",
    "no_divisor": "'1 ÷  = ','1',○,1,1'",
}

# One pupil's morning: a level, a problem missed, one right later, one
# right at once, back to the menu; lines end in CR LF as the drill writes.
FILE_LINES = [
    "ポルテナ '太郎'",
    "レベル03,'スタート','10:25:33'",
    "'86 ÷ 3 = ','27',×,10,10'",
    "'86 ÷ 3 = ','28･･･2',○,20,10'",
    "'738 ÷ 6 = ','123',○,35,15'",
    "'96 ÷ 4 = ','23',×,40,5'",
    "'96 ÷ 4 = ','22',×,45,5'",
    "'96 ÷ 4 = ','21',×,50,5'",
    "レベル01,'メニューへもどる','10:31:02'",
]
OTHER_LINES = [
    "ポルテナ '太郎'",
    "レベル05,'スタート','11:00:00'",
    "'738 ÷ 6 = ','123',○,5,5'",
    "レベル03,'スタート','11:05:00'",
    "'86 ÷ 3 = ','28･･･2',○,20,10'",
]
# Matches fuzz_summary.cpp: its first byte picks the two names.
SUMMARY_SEPARATOR = b"\xFF\xFE\xFD\xFC"

NAMES = [
    "太郎_0314_1000.REC",
    "太郎_0314_1000.rec",
    "たろう_1231_2359.Rec",
    "_0229_0000.REC",
    "太郎_0230_1000.REC",
    "太郎_0314_2400.REC",
    "taro_0314_10.REC",
]

RECDRV = {
    "drive": b"A:\\\r\nB:\\\r\n",
    "drive_folder_cp932": "A:\\記録\\２年１組\r\nB:\\控え\r\n".encode("cp932"),
    "utf8_bom": b"\xEF\xBB\xBF" + "A:\\記録\n/mnt/控え/\n".encode("utf-8"),
    "utf8": "A:\\記録\nB:\\控え\n".encode("utf-8"),
    "cr_only": b"A:\\kiroku\rB:\\backup\r",
    "relative": b"kiroku\\2005\r\n..\\backup\r\n",
    "unc": b"\\\\SERVER\\kiroku\r\n//server/backup\r\n",
    "blanks": b"\r\n\r\n",
    "leading_blank": b" A:\\\r\n\tB:\\\r\n",
    "absolute": b"/mnt/kiroku/\r\n\\srv\\backup\r\n",
    "stray_colon": b"\xEF\xBB\xBF" + b"x A:\\\r\nA:\\x:y\r\n",
    "dot_dot": b"A:\\..\\..\\etc\r\nb:/./x/../y/\r\n",
}

CP932_TEXT = {
    "record_pieces": "ポルテナ 'レベル'スタート'○×△÷･･･".encode("cp932"),
    "kanji": "太郎花子記録２年１組".encode("cp932"),
    "halfwidth": "ﾁｪｯｸ ｶﾀｶﾅ".encode("cp932"),
    "nec_row_13": bytes.fromhex("8740 8790 8791 879a"),
    "ibm_extensions": bytes.fromhex("ed40 eef9 fa40 fa54 fbfc"),
    "user_defined": bytes.fromhex("f040 f9fc"),
    "backslash_tilde": b"A:\\~",
    "controls": b"\x00\t\r\n\x7f",
}

# The first byte picks the command (fuzz_command_line.cpp's Commands);
# arguments are cut at NUL.
SUMMARY, WORKSHEET, NONE, REPORT = 0, 1, 2, 3
COMMAND_LINES = {
    "summary_folder": (SUMMARY, ["A:\\"]),
    "summary_range": (SUMMARY, ["--from", "2005-03-14", "--to", "2005/3/20", "kiroku"]),
    "summary_equals": (NONE, ["--summary=/mnt/kiroku"]),
    "worksheet_level": (WORKSHEET, ["--level", "3", "--output", "a.pdf"]),
    "worksheet_pupil": (WORKSHEET, ["--pupil", "太郎", "--count", "10", "--seed", "42", "--output", "x.pdf", "A:\\"]),
    "worksheet_dates": (WORKSHEET, ["--level", "12", "--from", "2005-04-01", "--to", "2006-03-31", "--output", "y.pdf", "kiroku"]),
    "help": (NONE, ["--help"]),
    "version": (NONE, ["-version"]),
    "missing_value": (WORKSHEET, ["--output"]),
    "report_dates": (REPORT, ["--from", "2006-04-20", "--to", "2006/4/10", "--output", "x.pdf"]),
    "report_pupil": (REPORT, ["--pupil", "石田　ゆい", "--output", "x.pdf", "folder"]),
    "worksheet_layout": (WORKSHEET, ["--level", "8", "--layout", "hissan", "--output", "z.pdf"]),
}


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def record_file(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp932")


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)
    for name, line in LINES.items():
        write("fuzz_record_line", name, line.encode("cp932"))
    for i, name in enumerate(NAMES):
        write("fuzz_record_file_name", f"utf8_{i}", name.encode("utf-8"))
        write("fuzz_record_file_name", f"cp932_{i}", name.encode("cp932"))
    for name, data in RECDRV.items():
        write("fuzz_recdrv", name, data)
    for name, data in CP932_TEXT.items():
        write("fuzz_cp932", name, data)
    morning = record_file(FILE_LINES)
    later = record_file(OTHER_LINES)
    # Names: 0 and 1 one day, 0 and 2 two days, 0 and 3 one minute.
    write("fuzz_summary", "one_file", bytes([0]) + morning)
    write("fuzz_summary", "same_day", bytes([0 | 1 << 3]) + morning + SUMMARY_SEPARATOR + later)
    write("fuzz_summary", "next_day", bytes([0 | 2 << 3]) + morning + SUMMARY_SEPARATOR + later)
    write("fuzz_summary", "same_minute", bytes([0 | 3 << 3]) + later + SUMMARY_SEPARATOR + morning)
    write("fuzz_summary", "lf_only", bytes([1]) + morning.replace(b"\r\n", b"\n"))
    for name, (command, arguments) in COMMAND_LINES.items():
        write("fuzz_command_line", name, bytes([command]) + b"\0".join(a.encode("utf-8") for a in arguments))


if __name__ == "__main__":
    main()
