# One enemy: dormant never (every class is awake in this workload), walks towards the
# soldier while far, faces him and fires every cooldown while not running.
extends Area

const Shot = preload("res://shot.gd")

var walk_distance = 20.0
var walk_step = 0.1
var cooldown = 2.0
var shot_kind = "foton"
var animated = false
var world
var muzzle
var barrel
var target

var poder = false
var tiempopoder = 0.0
var izq = false
var disparanim = false
var tiempodispara = 0.0
var corriendo = false
var anim = {"corre": false, "dispara": false}

var soldier_x = 0.0

func _physics_process(delta):
	if barrel != null:
		aim(delta)
	if poder:
		tiempopoder += delta
		if tiempopoder > cooldown:
			tiempopoder = 0.0
			poder = false
	if disparanim:
		tiempodispara += delta
		if tiempodispara > 1.0 and animated:
			anim["dispara"] = false
		if tiempodispara > 2.0:
			tiempodispara = 0.0
			disparanim = false
	if walk_distance >= 0.0:
		var p = translation
		corriendo = p.x < soldier_x - walk_distance
		if corriendo:
			translation = Vector3(p.x + walk_step, p.y, p.z)
		if animated:
			anim["corre"] = corriendo
		p = translation
		corriendo = p.x > soldier_x + walk_distance
		if corriendo:
			translation = Vector3(p.x - walk_step, p.y, p.z)
		if animated:
			anim["corre"] = corriendo
		if translation.x < soldier_x and not izq:
			rotate_object_local(Vector3.UP, PI)
			izq = true
		if translation.x > soldier_x and izq:
			rotate_object_local(Vector3.UP, PI)
			izq = false
	if not poder and not corriendo:
		fire()

func aim(delta):
	var d = barrel.global_transform.origin - target.global_transform.origin
	if d.length_squared() == 0.0:
		return
	var look = Transform().looking_at(-d, Vector3.UP).basis.get_rotation_quat()
	var now = barrel.global_transform.basis.get_rotation_quat()
	barrel.global_transform.basis = Basis(now.slerp(look, min(1.0, 2.0 * delta)))

func fire():
	var s = Area.new()
	s.set_script(Shot)
	s.setup(shot_kind)
	world.add_child(s)
	s.global_transform.origin = muzzle.global_transform.origin + global_transform.basis.z.normalized()
	s.move_vector = muzzle.global_transform.basis.z.normalized()
	poder = true
	disparanim = true
	if animated:
		anim["dispara"] = true
		anim["corre"] = false
