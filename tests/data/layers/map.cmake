# Three folders in floors, as kalmor_check_layers writes them for the program.
set(KALMOR_LAYER_FOLDERS core/db;core/books;ui)
set(KALMOR_LAYER_ALLOWS_core_db core/db)
set(KALMOR_LAYER_ALLOWS_core_books core/books;core/db)
set(KALMOR_LAYER_ALLOWS_ui ui;core/books;core/db)
