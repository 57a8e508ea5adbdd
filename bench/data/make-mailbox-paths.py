#!/usr/bin/env python3
"""Writes mailbox-paths.txt, the fixture of the fuzzy-matching benchmarks.

The first 2000 lines are mailbox display paths, their titles joined with one tab (so titles may
hold spaces and the benchmarks can take the path apart again): several accounts, nesting up to
six titles, mixed case, accents and some non-Latin names. Then follows one line per Command
title, read from the Command catalogue. The output is the same on every run (fixed seed).

Run from the repository root: bench/data/make-mailbox-paths.py
"""
import random
import re
from pathlib import Path

PATH_COUNT = 2000
MAX_DEPTH = 6
# How likely a folder at each depth (in titles, the account being 1) has folders of its own.
NESTING = {1: 1.0, 2: 0.6, 3: 0.35, 4: 0.2, 5: 0.12}

ACCOUNTS = ["iCloud", "Gmail", "Exchange – Acme Corp", "On My Mac", "Fastmail", "Outlook", "Uni Köln"]
STANDARD = ["Inbox", "Drafts", "Sent", "Junk", "Trash", "Archive", "Notes"]
GMAIL_STANDARD = ["[Gmail]", "All Mail", "Important", "Starred", "Spam"]
FOLDERS = [
    "Projects", "Clients", "Receipts", "Travel", "Family", "Newsletters", "Finance", "Taxes",
    "Invoices", "Contracts", "Hiring", "HR & Payroll", "IT Ops", "Marketing", "Sales leads",
    "Board meetings", "Support tickets", "Reading list", "Old mail", "Conferences", "Suppliers",
    "Réunions", "Équipe Design", "Café Société", "Müller GmbH", "Señora López", "Ångström Lab",
    "Zürich office", "Crème brûlée club", "São Paulo", "Kraków", "Ørsted bids",
    "eBay", "iOS Beta", "macOS feedback", "PayPal", "GitHub alerts", "LinkedIn", "McKinsey",
    "Проекты", "Семья", "Счета", "請求書", "旅行", "Αρχείο", "プロジェクト", "مالية", "קבלות",
    "Kunden", "Rechnungen", "Urlaub", "Factures", "Vacances", "Presupuestos", "Fornitori",
]
PEOPLE = ["Anna", "Björn", "Chloé", "Dmitri", "Eszter", "François", "Grace", "Hiroshi", "Inés",
          "José", "Kamala", "Łukasz", "Mårten", "Nadia", "Oğuz", "Priya", "Quentin", "Renée"]
QUALIFIERS = ["2019", "2020", "2021", "2022", "2023", "2024", "Q1", "Q2", "Q3", "Q4", "Pending",
              "Done", "Follow up", "To read", "Signed", "Drafts", "Misc", "Later"]


def child_names(rng, depth):
    if depth == 1:
        return rng.sample(FOLDERS, rng.randint(8, 14))
    pool = FOLDERS + PEOPLE if depth == 2 else FOLDERS + PEOPLE + QUALIFIERS
    return rng.sample(pool, rng.randint(2, 7))


def mailbox_paths(rng):
    paths, seen = [], set()

    def add(path):
        if path not in seen:
            seen.add(path)
            paths.append(path)

    def grow(path):
        if len(paths) >= PATH_COUNT or len(path) >= MAX_DEPTH:
            return
        for name in child_names(rng, len(path)):
            add(path + (name,))
            if len(path) + 1 < MAX_DEPTH and rng.random() < NESTING[len(path) + 1]:
                grow(path + (name,))

    while len(paths) < PATH_COUNT:
        for account in ACCOUNTS:
            standard = STANDARD + (GMAIL_STANDARD if account == "Gmail" else [])
            for name in standard:
                add((account, name))
            grow((account,))
    return paths[:PATH_COUNT]


def command_titles(root):
    catalogue = (root / "src/core/commands/CommandCatalog.cpp").read_text(encoding="utf-8")
    titles = re.findall(r'Row\{"[^"]*", Command::\w+, "([^"]*)"\}', catalogue)
    titles += re.findall(r'quickFileTitle = "([^"]*)"', catalogue)
    return titles


def main():
    root = Path(__file__).resolve().parents[2]
    rng = random.Random(20261216)
    lines = ["\t".join(path) for path in mailbox_paths(rng)] + command_titles(root)
    (root / "bench/data/mailbox-paths.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
