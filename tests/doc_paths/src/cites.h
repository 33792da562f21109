// A fixture source whose comments cite the documentation: a section that
// exists (docs/guide.md#a-section-kavrimo_x), one that does not
// (docs/guide.md#gone-section), a missing document (docs/none.md#a), and a
// section by name alone (README, Speed).
