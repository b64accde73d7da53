// ESLint for the page's TypeScript (src/): JavaScript's recommended rules and typescript-eslint's,
// which leave undefined names to TypeScript's own check (scripts/check-web runs both).
import js from "@eslint/js";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["node_modules/**"] },
  {
    files: ["src/**/*.ts"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    rules: {
      // An argument or a binding named with a leading underscore is there for its place only.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
);
