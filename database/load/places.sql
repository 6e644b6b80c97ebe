-- Loads GeoNames' cities500.txt, read from standard input, into the place tables, replacing
-- what they held. Run with psql after the migrations:
--   psql -v ON_ERROR_STOP=1 -f database/load/places.sql DATABASE < cities500.txt
\set ON_ERROR_STOP on
SET search_path TO pg_catalog, places, extensions;
SET maintenance_work_mem TO '256MB';
BEGIN;

CREATE TEMPORARY TABLE geonames_rows (
  geoname_id bigint, name text, ascii_name text, alternate_names text,
  latitude double precision, longitude double precision, feature_class text, feature_code text,
  country_code text, cc2 text, admin1_code text, admin2_code text, admin3_code text,
  admin4_code text, population bigint, elevation text, dem text, timezone text, modified text
) ON COMMIT DROP;

-- Tab-separated without quoting: a quote character that never occurs keeps '"' and '\' literal.
\copy geonames_rows FROM pstdin WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01', NULL '')

TRUNCATE places.place_names, places.places;
CALL places.drop_search_indexes();

-- Places without a zone cannot be shown with a clock, so they are left out.
INSERT INTO places.places (geoname_id, name, ascii_name, alternate_names, latitude, longitude,
                           feature_code, country_code, admin1_code, population, timezone,
                           earth_pos)
SELECT geoname_id, name, coalesce(ascii_name, name),
       coalesce(string_to_array(alternate_names, ','), '{}'), latitude, longitude,
       coalesce(feature_code, ''), country_code, coalesce(admin1_code, ''),
       coalesce(population, 0), timezone, ll_to_earth(latitude, longitude)::cube
FROM geonames_rows
WHERE timezone IS NOT NULL AND name IS NOT NULL AND country_code IS NOT NULL;

INSERT INTO places.place_names (folded, geoname_id, population, main)
SELECT f.folded, p.geoname_id, p.population, bool_or(n.position <= 2)
FROM places.places p
CROSS JOIN LATERAL unnest(ARRAY[p.name, p.ascii_name] || p.alternate_names)
  WITH ORDINALITY AS n(name, position)
CROSS JOIN LATERAL places.fold_name(n.name) AS f(folded)
WHERE f.folded <> ''
GROUP BY f.folded, p.geoname_id, p.population
-- Main names first, those of the lite searches' places ahead, so that the rows a similarity
-- search reads sit side by side on few pages.
ORDER BY bool_or(n.position <= 2) DESC, p.population >= 15000 DESC, f.folded;

CALL places.build_search_indexes();
COMMIT;
-- Statistics for the planner, and pages marked all-visible for index-only scans.
VACUUM (ANALYZE) places.places;
VACUUM (ANALYZE) places.place_names;
