# Project-wide warnings; new code builds without any.
add_compile_options(-Wall -Wextra)
